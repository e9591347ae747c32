#!/usr/bin/python3
"""Confere um arquivo da DIMOB pelo leiaute da Receita, sem nada do programa que o gerou.

Uso: conferir_dimob.py ARQUIVO BANCO ANO TABELA_DE_MUNICIPIOS

O leiaute: cabeçalho (374), R01 (270), R02... (799 cada), T9 (102), cada linha com CR LF e nada depois.
Campos N só dígitos; A ASCII imprimível, à esquerda, um espaço entre palavras, completado com espaços;
D [0-9A-Z] à esquerda (o CPF com 11 e três espaços). Com o banco (sqlite3) soma o aluguel e a multa pagos
de cada contrato por mês da data do pagamento e confere os R02: a parte de cada dono (meio centavo de
folga), a comissão como aluguel × taxa, e os nomes dobrados pelo NFKD do unicodedata.
Sai com 0 quando tudo confere; senão imprime cada problema e sai com 1.
"""
import sqlite3
import sys
import unicodedata

problemas = []


def problema(texto):
    problemas.append(texto)


def dobrar(texto):
    """Sem marcas, o que não é ASCII imprimível vira espaço, brancos juntados."""
    saida = []
    for c in unicodedata.normalize("NFKD", texto or ""):
        if unicodedata.category(c) == "Mn":
            continue
        saida.append(c if " " <= c <= "~" else " ")
    return " ".join("".join(saida).split())


def campo_n(linha, ini, fim, onde):
    v = linha[ini - 1:fim]
    if not v.isdigit() or not v.isascii():
        problema(f"{onde} {ini}-{fim}: N com '{v}'")
    return v


def campo_a(linha, ini, fim, onde):
    v = linha[ini - 1:fim]
    if any(not (" " <= c <= "~") for c in v):
        problema(f"{onde} {ini}-{fim}: A fora do ASCII imprimível '{v}'")
    texto = v.rstrip(" ")
    if texto != texto.lstrip(" "):
        problema(f"{onde} {ini}-{fim}: A não está à esquerda '{v}'")
    if "  " in texto:
        problema(f"{onde} {ini}-{fim}: A com brancos seguidos '{v}'")
    return texto


def campo_d(linha, ini, onde):
    v = linha[ini - 1:ini + 13]
    texto = v.rstrip(" ")
    if any(c not in "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" for c in texto):
        problema(f"{onde} {ini}: D com '{v}'")
    if len(texto) == 11 and v[11:] != "   ":
        problema(f"{onde} {ini}: CPF sem os três brancos")
    return texto


def branco(linha, ini, fim, onde):
    if linha[ini - 1:fim] != " " * (fim - ini + 1):
        problema(f"{onde} {ini}-{fim}: deveria ser branco")


def main():
    caminho, banco, ano, tabela = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    dados = open(caminho, "rb").read()
    try:
        texto = dados.decode("ascii")
    except UnicodeDecodeError:
        problema("o arquivo tem bytes fora do ASCII")
        texto = dados.decode("latin-1")
    if not texto.endswith("\r\n"):
        problema("a última linha não termina com CR LF")
    linhas = texto.split("\r\n")
    if linhas[-1] != "":
        problema("há algo depois do último CR LF")
    linhas = linhas[:-1]
    for i, l in enumerate(linhas):
        if "\r" in l or "\n" in l:
            problema(f"linha {i + 1}: CR ou LF solto")

    codigos = set()
    for l in open(tabela, encoding="utf-8"):
        if l.startswith("#") or not l.strip():
            continue
        codigos.add(l.split(";")[1])

    if len(linhas) < 3:
        problema(f"só {len(linhas)} linhas")
        return
    cab, r01, r02s, t9 = linhas[0], linhas[1], linhas[2:-1], linhas[-1]

    # Cabeçalho
    if len(cab) != 374:
        problema(f"cabeçalho com {len(cab)}")
    if cab[:5] != "DIMOB":
        problema("cabeçalho sem DIMOB")
    branco(cab, 6, 374, "cabeçalho")

    # R01
    if len(r01) != 270:
        problema(f"R01 com {len(r01)}")
    if r01[:3] != "R01":
        problema("segunda linha não é R01")
    cnpj = campo_n(r01, 4, 17, "R01")
    if r01[17:21] != str(ano):
        problema(f"R01 ano '{r01[17:21]}'")
    if r01[21] not in "01":
        problema("R01 retificadora")
    campo_n(r01, 23, 32, "R01")
    if r01[21] == "0" and r01[22:32] != "0" * 10:
        problema("R01 recibo sem retificadora")
    if r01[32] != "0" or r01[33:41] != "0" * 8 or r01[41:43] != "00":
        problema("R01 situação especial")
    campo_a(r01, 44, 103, "R01")
    campo_n(r01, 104, 114, "R01")
    campo_a(r01, 115, 234, "R01")
    uf = campo_a(r01, 235, 236, "R01")
    if len(uf) != 2 or not uf.isupper():
        problema(f"R01 UF '{uf}'")
    if campo_n(r01, 237, 240, "R01") not in codigos:
        problema("R01 município fora da tabela")
    branco(r01, 241, 270, "R01")

    # T9
    if t9 != "T9" + " " * 100:
        problema("T9 errado")

    # R02
    lidos = {}
    for n, r in enumerate(r02s, 1):
        onde = f"R02 nº {n}"
        if len(r) != 799:
            problema(f"{onde} com {len(r)}")
            continue
        if r[:3] != "R02":
            problema(f"{onde} não é R02")
        if r[3:17] != cnpj:
            problema(f"{onde} outro CNPJ")
        if r[17:21] != str(ano):
            problema(f"{onde} outro ano")
        if int(campo_n(r, 22, 28, onde)) != n:
            problema(f"{onde} fora da sequência")
        dono_doc = campo_d(r, 29, onde)
        dono = campo_a(r, 43, 102, onde)
        campo_d(r, 103, onde)
        inquilino = campo_a(r, 117, 176, onde)
        contrato = campo_a(r, 177, 182, onde)
        data = campo_n(r, 183, 190, onde)
        meses = []
        for m in range(12):
            ini = 191 + 42 * m
            aluguel = int(campo_n(r, ini, ini + 13, onde))
            comissao = int(campo_n(r, ini + 14, ini + 27, onde))
            retido = int(campo_n(r, ini + 28, ini + 41, onde))
            if retido != 0:
                problema(f"{onde} imposto retido não zero")
            meses.append((aluguel, comissao))
        if r[694] != "U":
            problema(f"{onde} tipo do imóvel")
        campo_a(r, 696, 755, onde)
        campo_n(r, 756, 763, onde)
        mun = campo_n(r, 764, 767, onde)
        if mun != "0000" and mun not in codigos:
            problema(f"{onde} município fora da tabela")
        branco(r, 768, 787, onde)
        campo_a(r, 788, 789, onde)
        branco(r, 790, 799, onde)
        lidos.setdefault(contrato, []).append((dono_doc, dono, inquilino, data, meses))

    # Contra o banco: o recebido por contrato e mês, e os donos pelo nome
    db = sqlite3.connect(banco)
    recebido = {}
    for cid, mes, soma in db.execute(
            "SELECT id_contrato, CAST(strftime('%m', pago_em) AS INTEGER), SUM(valor_pago) FROM lancamentos "
            "WHERE situacao = 'pago' AND id_contrato > 0 AND tipo IN ('aluguel', 'multa') AND pago_em BETWEEN ? AND ? "
            "GROUP BY 1, 2", (f"{ano}-01-01", f"{ano}-12-31")):
        recebido.setdefault(cid, {})[mes] = soma
    esperados = 0
    for cid, meses in sorted(recebido.items()):
        linha = db.execute("SELECT c.id_imovel, c.taxa_adm_pct FROM contratos c JOIN imoveis i ON i.id = c.id_imovel "
                           "WHERE c.id = ?", (cid,)).fetchone()
        if linha is None:
            continue
        imovel, taxa = linha
        donos = db.execute("SELECT p.nome, ip.percentual FROM imovel_proprietarios ip JOIN pessoas p ON p.id = ip.id_pessoa "
                           "WHERE ip.id_imovel = ? ORDER BY p.nome", (imovel,)).fetchall()
        if not donos:
            continue
        partes = [(nome, float(pct) if isinstance(pct, (int, float)) and pct > 0 else 100.0) for nome, pct in donos]
        soma_partes = sum(p for _, p in partes)
        numero = str(cid) if cid <= 9999999 else f"{cid // 10000000}-{cid % 10000000}"
        registros = lidos.get(numero[:6], [])
        for i, (nome, parte) in enumerate(partes):
            esperados += 1
            if i >= len(registros):
                problema(f"contrato {numero}: falta o R02 de {nome}")
                continue
            _, dono, _, _, meses_lidos = registros[i]
            if dono != dobrar(nome)[:60].rstrip(" "):
                problema(f"contrato {numero}: nome '{dono}' em vez de '{dobrar(nome)[:60]}'")
            for m in range(1, 13):
                s = meses.get(m, 0.0)
                devido = s * parte / soma_partes * 100
                aluguel, comissao = meses_lidos[m - 1]
                if abs(aluguel - devido) > 0.5 + 1e-6:
                    problema(f"contrato {numero} mês {m} {nome}: aluguel {aluguel} centavos, esperado {devido:.3f}")
                if abs(comissao - aluguel * float(taxa) / 100) > 0.5 + 1e-6:
                    problema(f"contrato {numero} mês {m} {nome}: comissão {comissao} para aluguel {aluguel} e taxa {taxa}")
    if esperados != len(r02s):
        problema(f"{len(r02s)} R02 no arquivo, {esperados} pelo banco")


if __name__ == "__main__":
    main()
    for p in problemas:
        print(p)
    sys.exit(1 if problemas else 0)
