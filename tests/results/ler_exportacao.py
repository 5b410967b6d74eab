"""Reads an exported file back with independent readers and prints what they see as JSON.

  ler_exportacao.py csv ARQUIVO SEPARADOR   rows of a Windows-1252 delimited file (Python's csv)
  ler_exportacao.py xlsx ARQUIVO            sheets, cells with type and style, column widths
                                            (openpyxl)
"""
import json
import sys


def ler_csv(arquivo, separador):
    import csv

    with open(arquivo, encoding="cp1252", newline="") as f:
        return {"linhas": list(csv.reader(f, delimiter=separador))}


def ler_xlsx(arquivo):
    import datetime

    import openpyxl
    from openpyxl.utils import get_column_letter

    livro = openpyxl.load_workbook(arquivo)
    folha = livro.worksheets[0]
    celulas = {}
    for linha in folha.iter_rows():
        for c in linha:
            if c.value is None and not c.has_style:
                continue
            valor = c.value
            if isinstance(valor, (datetime.date, datetime.datetime)):
                valor = valor.isoformat()
            celulas[c.coordinate] = {
                "v": valor,
                "t": c.data_type,
                "b": bool(c.font.b),
                "r": c.alignment.text_rotation or 0,
                "h": c.alignment.horizontal or "",
                "f": c.number_format,
            }
    larguras = {}
    for n in range(1, 48):
        letra = get_column_letter(n)
        dim = folha.column_dimensions.get(letra)
        if dim is not None and dim.customWidth:
            larguras[letra] = dim.width
    return {
        "folhas": livro.sheetnames,
        "celulas": celulas,
        "larguras": larguras,
        "ultimaLinha": folha.max_row,
    }


if __name__ == "__main__":
    if sys.argv[1] == "csv":
        resultado = ler_csv(sys.argv[2], sys.argv[3])
    else:
        resultado = ler_xlsx(sys.argv[2])
    sys.stdout.write(json.dumps(resultado, ensure_ascii=True))
