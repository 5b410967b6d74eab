#!/usr/bin/env python3
"""Checks that no source includes a header of a layer above it.

The libraries and what each links are read from the vx_module() lines of CMakeLists.txt; a file
of a library's folder may include headers of that folder and of the libraries it links, directly
or through others. Prints every include that runs upward and exits 1 when there is one.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
modulos = {}  # name -> (folder, direct links)
for linha in (root / "CMakeLists.txt").read_text().splitlines():
    m = re.match(r"\s*vx_module\((\S+)\s+(\S+)\s*(.*)\)", linha)
    if m:
        modulos[m.group(1)] = (m.group(2), [d for d in m.group(3).split() if d.startswith("vx_")])

pasta_de = {pasta: nome for nome, (pasta, _) in modulos.items()}


def alcancaveis(nome, vistos=None):
    vistos = set() if vistos is None else vistos
    for d in modulos[nome][1]:
        if d not in vistos:
            vistos.add(d)
            alcancaveis(d, vistos)
    return vistos


def modulo_do_cabecalho(include):
    # The longest module folder that holds the header ("testrun/ui/x.h" -> src/testrun/ui).
    partes = include.split("/")[:-1]
    while partes:
        pasta = "src/" + "/".join(partes)
        if pasta in pasta_de:
            return pasta_de[pasta]
        partes.pop()
    return None


erros = []
for nome, (pasta, _) in modulos.items():
    permitidos = alcancaveis(nome) | {nome}
    for arquivo in sorted((root / pasta).glob("*.[ch]*")):
        if not arquivo.suffix in (".h", ".cpp"):
            continue
        for n, texto in enumerate(arquivo.read_text(errors="replace").splitlines(), 1):
            m = re.match(r'\s*#\s*include\s+"([^"]+)"', texto)
            if not m:
                continue
            dono = modulo_do_cabecalho(m.group(1))
            if dono and dono not in permitidos:
                erros.append(f"{arquivo.relative_to(root)}:{n}: {nome} includes {m.group(1)} ({dono})")
for e in erros:
    print(e)
sys.exit(1 if erros else 0)
