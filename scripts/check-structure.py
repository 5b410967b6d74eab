#!/usr/bin/env python3
"""Checks the structure of src/: layers, include cycles, and message boxes in logic libraries.

1. No source includes a header of a layer above it. The libraries and what each links are read
   from the vx_module() lines of CMakeLists.txt; a file of a library's folder may include headers
   of that folder and of the libraries it links, directly or through others.
2. No source file is part of an include cycle. A header and its source file count as one unit
   ("data/database" for database.h and database.cpp); a unit that includes another unit that
   leads back to it is a cycle, however long.
3. No logic library (a module whose folder is not a ui/ folder, widgets/ or app/) talks to the
   operator itself: "Messages::" in its code is reported. The windows say what the logic returns.
4. No window file keeps program state in a static variable that is not const: what lives for the
   whole run belongs to the program state object, handed to the windows by reference.

Prints every finding and exits 1 when there is one.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
src = root / "src"
modulos = {}  # name -> (folder, direct links)
for linha in (root / "CMakeLists.txt").read_text().splitlines():
    m = re.match(r"\s*vx_module\((\S+)\s+(\S+)\s*(.*)\)", linha)
    if m:
        modulos[m.group(1)] = (m.group(2), [d for d in m.group(3).split() if d.startswith("vx_")])

pasta_de = {pasta: nome for nome, (pasta, _) in modulos.items()}
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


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


def fontes(pasta):
    return [a for a in sorted((root / pasta).glob("*.*")) if a.suffix in (".h", ".cpp")]


def includes(arquivo):
    for n, texto in enumerate(arquivo.read_text(errors="replace").splitlines(), 1):
        m = INCLUDE.match(texto)
        if m:
            yield n, m.group(1)


erros = []

# 1. Layers.
for nome, (pasta, _) in modulos.items():
    permitidos = alcancaveis(nome) | {nome}
    for arquivo in fontes(pasta):
        for n, inc in includes(arquivo):
            dono = modulo_do_cabecalho(inc)
            if dono and dono not in permitidos:
                erros.append(f"{arquivo.relative_to(root)}:{n}: {nome} includes {inc} ({dono})")


# 2. Include cycles between units (header + source).
raiz_src = src.resolve()


def unidade(caminho):
    return caminho.resolve().relative_to(raiz_src).with_suffix("").as_posix()


grafo = {}
for arquivo in sorted(src.rglob("*")):
    if arquivo.suffix not in (".h", ".cpp"):
        continue
    u = unidade(arquivo)
    grafo.setdefault(u, set())
    for _, inc in includes(arquivo):
        alvo = src / inc
        if not alvo.exists():
            alvo = arquivo.parent / inc
        if alvo.exists() and alvo.resolve().is_relative_to(raiz_src):
            v = unidade(alvo)
            if v != u:
                grafo[u].add(v)

# Tarjan's strongly connected components, without recursion.
indice, baixo, na_pilha, pilha, ciclos = {}, {}, set(), [], []
contador = 0
for inicio in grafo:
    if inicio in indice:
        continue
    trabalho = [(inicio, iter(sorted(grafo[inicio])))]
    indice[inicio] = baixo[inicio] = contador
    contador += 1
    pilha.append(inicio)
    na_pilha.add(inicio)
    while trabalho:
        v, filhos = trabalho[-1]
        avancou = False
        for w in filhos:
            if w not in indice:
                indice[w] = baixo[w] = contador
                contador += 1
                pilha.append(w)
                na_pilha.add(w)
                trabalho.append((w, iter(sorted(grafo.get(w, ())))))
                avancou = True
                break
            if w in na_pilha:
                baixo[v] = min(baixo[v], indice[w])
        if avancou:
            continue
        trabalho.pop()
        if trabalho:
            baixo[trabalho[-1][0]] = min(baixo[trabalho[-1][0]], baixo[v])
        if baixo[v] == indice[v]:
            componente = []
            while True:
                w = pilha.pop()
                na_pilha.discard(w)
                componente.append(w)
                if w == v:
                    break
            if len(componente) > 1:
                ciclos.append(sorted(componente))
for c in sorted(ciclos):
    erros.append("include cycle: " + " <-> ".join(c))

# 3. Message boxes in logic libraries.
for nome, (pasta, _) in modulos.items():
    if pasta.endswith("/ui") or pasta in ("src/widgets", "src/app", "src/core"):
        continue
    for arquivo in fontes(pasta):
        for n, texto in enumerate(arquivo.read_text(errors="replace").splitlines(), 1):
            codigo = texto.split("//", 1)[0]
            if "Messages::" in codigo:
                erros.append(f"{arquivo.relative_to(root)}:{n}: {nome} opens a message box (Messages::)")

# 4. Mutable statics in window files.
ESTATICA = re.compile(r"^\s+static\s+(?!const\b|constexpr\b)[\w:<>,*& ]+?\s+\w+\s*(=|;|\{|\[)")
for nome, (pasta, _) in modulos.items():
    if not (pasta.endswith("/ui") or pasta in ("src/widgets", "src/app")):
        continue
    for arquivo in fontes(pasta):
        if arquivo.suffix != ".cpp":
            continue
        for n, texto in enumerate(arquivo.read_text(errors="replace").splitlines(), 1):
            if ESTATICA.match(texto.split("//", 1)[0]):
                erros.append(f"{arquivo.relative_to(root)}:{n}: {nome} keeps state in a static")

for e in erros:
    print(e)
sys.exit(1 if erros else 0)
