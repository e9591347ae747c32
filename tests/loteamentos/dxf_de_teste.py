#!/usr/bin/python3
# Os DXF dos testes do desenho, escritos pelo ezdxf (Debian, python3-ezdxf), e as contas de conferência
# feitas por fora: o círculo de cada bulge (ezdxf.math.bulge_to_arc), o espelho da extrusão para baixo
# (ezdxf.math.OCS), a área e o perímetro do contorno achatado pelo próprio ezdxf, e a latitude e a
# longitude do PROJ (pyproj, SIRGAS 2000 UTM sul para geográficas).
#
#   dxf_de_teste.py gerar PASTA      escreve os DXF e PASTA/referencias.json
#   dxf_de_teste.py conferir ENTRADA lê os contornos do programa (JSON) e responde as áreas do shapely e se o
#                                    ponto de dentro está dentro
import json
import math
import sys

import ezdxf
from ezdxf import path as epath
from ezdxf.enums import TextEntityAlignment
from ezdxf.math import OCS, Vec3, bulge_to_arc

BAIXO = (0, 0, -1)


def arco_de_bulge(a, b, bulge, extrusao=None):
    centro, ini, fim, raio = bulge_to_arc(a, b, bulge)
    c = Vec3(centro)
    pa, pb = Vec3(a), Vec3(b)
    # O meio do arco (o ezdxf vai de ini a fim no sentido anti-horário): separa o arco do seu complemento
    meio = ini + ((fim - ini) % (2 * math.pi)) / 2
    pm = c + Vec3(math.cos(meio), math.sin(meio), 0) * raio
    if extrusao is not None:
        ocs = OCS(extrusao)
        c, pa, pb, pm = ocs.to_wcs(c), ocs.to_wcs(pa), ocs.to_wcs(pb), ocs.to_wcs(pm)
    return {"cx": c.x, "cy": c.y, "r": raio, "ax": pa.x, "ay": pa.y, "bx": pb.x, "by": pb.y, "mx": pm.x, "my": pm.y}


def desenho_completo(versao):
    doc = ezdxf.new(versao)
    for nome in ("Lotes_Área", "Números", "Eixo_Ruas", "Divisas", "Bloco", "Inserções", "Papel"):
        doc.layers.add(nome)
    msp = doc.modelspace()
    ref = {"bulges": [], "espelhados": [], "contornos": []}
    # Dois lotes fechados, um deles com um lado em arco
    quad = [(0, 0, 0), (20, 0, 0), (20, 30, 0), (0, 30, 0)]
    msp.add_lwpolyline(quad, format="xyb", close=True, dxfattribs={"layer": "Lotes_Área"})
    curvo = [(20, 0, 0), (40, 0, 0.4), (40, 30, 0), (20, 30, 0)]
    e = msp.add_lwpolyline(curvo, format="xyb", close=True, dxfattribs={"layer": "Lotes_Área"})
    p = epath.make_path(e)
    pts = list(p.flattening(0.001))
    area = 0.0
    per = 0.0
    for i in range(len(pts)):
        a, b = pts[i], pts[(i + 1) % len(pts)]
        area += a.x * b.y - a.y * b.x
        per += (b - a).magnitude
    ref["contornos"].append({"area": abs(area) / 2, "perimetro": per})
    ref["bulges"].append(arco_de_bulge((40, 0), (40, 30), 0.4))
    # Segmentos soltos com bulges de vários tamanhos e os dois sentidos
    for i, bulge in enumerate((1.0, -1.0, 0.25, -2.5, 3.0)):
        a, b = (100 + 30 * i, 0), (110 + 30 * i, 5)
        msp.add_lwpolyline([(a[0], a[1], bulge), (b[0], b[1], 0)], format="xyb", dxfattribs={"layer": "Divisas"})
        ref["bulges"].append(arco_de_bulge(a, b, bulge))
    # Os mesmos com a extrusão para baixo (o espelho): LWPOLYLINE e, no R2000 em diante, a POLYLINE 2D
    for i, bulge in enumerate((0.5, -0.75)):
        a, b = (300 + 30 * i, 10), (315 + 30 * i, 12)
        msp.add_lwpolyline([(a[0], a[1], bulge), (b[0], b[1], 0)], format="xyb",
                           dxfattribs={"layer": "Espelho_LW", "extrusion": BAIXO})
        ref["espelhados"].append(dict(arco_de_bulge(a, b, bulge, BAIXO), camada="Espelho_LW"))
        a2, b2 = (400 + 30 * i, 10), (415 + 30 * i, 12)
        msp.add_polyline2d([(a2[0], a2[1], bulge), (b2[0], b2[1], 0)], format="xyb",
                           dxfattribs={"layer": "Espelho_PL", "extrusion": BAIXO})
        ref["espelhados"].append(dict(arco_de_bulge(a2, b2, bulge, BAIXO), camada="Espelho_PL"))
    # Um arco espelhado: os pontos do ezdxf no sistema do mundo
    arco = msp.add_arc((500, 50), 8, 10, 100, dxfattribs={"layer": "Espelho_Arco", "extrusion": BAIXO})
    ocs = OCS(BAIXO)
    c = ocs.to_wcs(Vec3(500, 50, 0))
    m = ocs.to_wcs(Vec3(500 + 8 * math.cos(math.radians(55)), 50 + 8 * math.sin(math.radians(55)), 0))
    ref["arcoEspelhado"] = {"cx": c.x, "cy": c.y, "r": 8, "ax": arco.start_point.x, "ay": arco.start_point.y,
                            "bx": arco.end_point.x, "by": arco.end_point.y, "mx": m.x, "my": m.y}
    # Eixo da rua, números, MTEXT com códigos, um texto alinhado
    msp.add_line((-10, -6), (60, -6), dxfattribs={"layer": "Eixo_Ruas"})
    msp.add_text("01", dxfattribs={"layer": "Números", "height": 1.5}).set_placement(
        (10, 15), align=TextEntityAlignment.MIDDLE_CENTER)
    msp.add_mtext("{\\fArial|b0|i0;Lote\\P2}", dxfattribs={"layer": "Números", "insert": (30, 15)})
    # Um bloco com um contorno, inserido no modelo: os dois ficam de fora
    bloco = doc.blocks.new("CASA")
    bloco.add_lwpolyline([(0, 0), (5, 0), (5, 5), (0, 5)], close=True, dxfattribs={"layer": "Bloco"})
    msp.add_blockref("CASA", (5, 5), dxfattribs={"layer": "Inserções"})
    doc.layout("Layout1").add_line((0, 0), (100, 100), dxfattribs={"layer": "Papel"})
    return doc, ref


def gerar(pasta):
    ref = {}
    doc, r = desenho_completo("R2018")
    doc.saveas(f"{pasta}/completo_r2018.dxf")
    ref["r2018"] = r
    doc.saveas(f"{pasta}/binario.dxf", fmt="bin")

    # R12 (página de código 1252) com as mesmas camadas acentuadas e POLYLINE com bulge
    d12 = ezdxf.new("R12")
    m12 = d12.modelspace()
    for nome in ("Lotes_Área", "Números"):
        d12.layers.add(nome)
    m12.add_polyline2d([(0, 0, 0), (20, 0, 0), (20, 30, 0), (0, 30, 0)], format="xyb", close=True,
                       dxfattribs={"layer": "Lotes_Área"})
    m12.add_polyline2d([(20, 0, 0), (40, 0, 0.4), (40, 30, 0), (20, 30, 0)], format="xyb", close=True,
                       dxfattribs={"layer": "Lotes_Área"})
    m12.add_text("7", dxfattribs={"layer": "Números", "insert": (10, 15), "height": 1})
    d12.saveas(f"{pasta}/r12_cp1252.dxf")
    ref["r12"] = {"bulge": arco_de_bulge((40, 0), (40, 30), 0.4)}

    # Só o papel; só textos
    dp = ezdxf.new("R2018")
    dp.layout("Layout1").add_line((0, 0), (1, 1))
    dp.saveas(f"{pasta}/so_papel.dxf")
    dt = ezdxf.new("R2018")
    dt.modelspace().add_text("12", dxfattribs={"insert": (1, 1)})
    dt.modelspace().add_circle((0, 0), 5)
    dt.saveas(f"{pasta}/so_textos.dxf")

    # Um loteamento em UTM (fuso 22): três lotes de 12 x 30 lado a lado, o do meio centrado em (700000, 7000000),
    # os números dentro e o eixo da rua a 6 m da frente
    du = ezdxf.new("R2018")
    mu = du.modelspace()
    for i, x in enumerate((699982, 699994, 700006)):
        mu.add_lwpolyline([(x, 6999985), (x + 12, 6999985), (x + 12, 7000015), (x, 7000015)], close=True,
                          dxfattribs={"layer": "Lotes"})
        mu.add_text(str(i + 1), dxfattribs={"layer": "Numeros", "height": 2}).set_placement(
            (x + 6, 7000000), align=TextEntityAlignment.MIDDLE_CENTER)
    mu.add_line((699900, 6999979), (700100, 6999979), dxfattribs={"layer": "EIXO_RUAS"})
    du.saveas(f"{pasta}/loteamento_utm.dxf")

    # Latitude e longitude do PROJ, nas zonas 18 a 25 (EPSG:31978 a 31985), por toda a largura útil
    from pyproj import Transformer
    utm = []
    for fuso in range(18, 26):
        t = Transformer.from_crs(f"EPSG:{31960 + fuso}", "EPSG:4674", always_xy=True)
        for leste in (166000, 250000, 400000, 500000, 620000, 700000, 833000):
            for norte in (6200000, 7000000, 8100000, 9300000, 9990000):
                lon, lat = t.transform(leste, norte)
                utm.append({"fuso": fuso, "leste": leste, "norte": norte, "lat": lat, "lon": lon})
    ref["utm"] = utm
    with open(f"{pasta}/referencias.json", "w", encoding="utf-8") as f:
        json.dump(ref, f)


def conferir(entrada):
    from shapely.geometry import Point, Polygon
    with open(entrada, encoding="utf-8") as f:
        contornos = json.load(f)
    saida = []
    for c in contornos:
        poli = Polygon(c["pontos"])
        saida.append({"area": poli.area, "dentro": poli.contains(Point(c["dentro"]))})
    json.dump(saida, sys.stdout)


if __name__ == "__main__":
    if sys.argv[1] == "gerar":
        gerar(sys.argv[2])
    else:
        conferir(sys.argv[2])
