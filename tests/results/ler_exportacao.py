"""Reads an exported file back with independent readers and prints what they see as JSON.

  ler_exportacao.py csv ARQUIVO SEPARADOR   rows of a Windows-1252 delimited file (Python's csv)
  ler_exportacao.py xlsx ARQUIVO            sheets, cells with type and style, column widths,
                                            frozen panes, document properties (openpyxl) and
                                            the dates of the zip members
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
    # openpyxl keeps a run of columns of the same width under its first letter.
    for dim in folha.column_dimensions.values():
        if dim.customWidth and dim.min is not None:
            for n in range(dim.min, (dim.max or dim.min) + 1):
                if n < 128:
                    larguras[get_column_letter(n)] = dim.width
    import zipfile

    with zipfile.ZipFile(arquivo) as z:
        datas = sorted({"%04d-%02d-%02dT%02d:%02d:%02d" % i.date_time for i in z.infolist()})
    criado = livro.properties.created
    return {
        "folhas": livro.sheetnames,
        "celulas": celulas,
        "larguras": larguras,
        "ultimaLinha": folha.max_row,
        "congelado": folha.freeze_panes or "",
        "autor": livro.properties.creator or "",
        "titulo": livro.properties.title or "",
        "criado": criado.isoformat() if criado else "",
        "datasZip": datas,
    }


if __name__ == "__main__":
    if sys.argv[1] == "csv":
        resultado = ler_csv(sys.argv[2], sys.argv[3])
    else:
        resultado = ler_xlsx(sys.argv[2])
    sys.stdout.write(json.dumps(resultado, ensure_ascii=True))
