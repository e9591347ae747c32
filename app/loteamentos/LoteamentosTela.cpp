#include "loteamentos/LoteamentosTela.h"

#include "comuns/TelaIndisponivel.h"
#include "loteamentos/ImportarDesenhoDialog.h"
#include "loteamentos/Loteamentos.h"
#include "usuarios/Usuarios.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

// Ponto de extensão: a planta, a ficha do lote, as importações e a limpeza chegam com os loteamentos.
namespace {
void indisponivel(QWidget *pai)
{
    QMessageBox::information(pai, QStringLiteral("Loteamentos"), TelaIndisponivel::texto());
}
} // namespace

bool LoteamentosTela::ehLoteamento(int idGrupo) { return Loteamentos::ehLoteamento(idGrupo); }

bool LoteamentosTela::abrirLote(QWidget *pai, int idImovel, int, bool)
{
    if (idImovel <= 0 && Usuarios::nivel(QStringLiteral("imoveis")) < 2) {
        QMessageBox::information(pai, QStringLiteral("Loteamentos"), QStringLiteral("O seu usuário pode só ver os imóveis (e os loteamentos)."));
        return false;
    }
    indisponivel(pai);
    return false;
}

void LoteamentosTela::abrirPlanta(QWidget *pai, int idGrupo)
{
    QDialog dlg(pai);
    dlg.setWindowTitle(QStringLiteral("Planta e lotes - ") + Loteamentos::carregarLoteamento(idGrupo).nome);
    auto *lay = new QVBoxLayout(&dlg);
    lay->addWidget(new TelaIndisponivel(QString(), &dlg), 1);
    auto *linha = new QHBoxLayout;
    linha->addStretch();
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), &dlg);
    QObject::connect(fechar, &QPushButton::clicked, &dlg, &QDialog::accept);
    linha->addWidget(fechar);
    lay->addLayout(linha);
    dlg.exec();
}

bool LoteamentosTela::importarLotes(QWidget *pai, int)
{
    indisponivel(pai);
    return false;
}

bool LoteamentosTela::importarDesenho(QWidget *pai, int idGrupo)
{
    if (idGrupo <= 0)
        return false;
    if (Usuarios::nivel(QStringLiteral("imoveis")) < 2) {
        QMessageBox::information(pai, QStringLiteral("Loteamentos"), QStringLiteral("O seu usuário pode só ver os imóveis (e os loteamentos)."));
        return false;
    }
    const QString caminho = QFileDialog::getOpenFileName(
        pai, QStringLiteral("Desenho dos lotes (DXF)"), QDir::homePath(),
        QStringLiteral("Desenho do topógrafo (*.dwg *.DWG *.dxf *.DXF);;Arquivo de contornos do tarvelo (*.json)"));
    if (caminho.isEmpty())
        return false;
    const QString extensao = QFileInfo(caminho).suffix().toLower();
    if (extensao == QLatin1String("dwg")) { // a conversão do DWG chega com as outras telas dos loteamentos
        indisponivel(pai);
        return false;
    }
    if (extensao == QLatin1String("dxf"))
        return ImportarDesenhoDialog::importar(pai, idGrupo, caminho, QString());
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(pai, QStringLiteral("Desenho dos lotes"), QStringLiteral("Não consegui abrir o arquivo."));
        return false;
    }
    int contornos = 0;
    QStringList naoCadastrados, semContorno;
    QString erro;
    if (!Loteamentos::importarDesenho(idGrupo, arquivo.readAll(), &contornos, &naoCadastrados, &semContorno, &erro)) {
        QMessageBox::warning(pai, QStringLiteral("Desenho dos lotes"), erro);
        return false;
    }
    QString texto = QStringLiteral("✅ %1 lote(s) com o contorno do desenho. Na planta, cada lote aparece pintado inteiro na cor da situação; a "
                                   "localização (latitude e longitude) de cada um foi para o cadastro do imóvel.")
                        .arg(contornos);
    if (!semContorno.isEmpty())
        texto += QStringLiteral("\n\nSem contorno no desenho (continuam com o marcador na imagem da planta): ")
                 + semContorno.join(QStringLiteral(", ")) + QStringLiteral(".");
    if (!naoCadastrados.isEmpty())
        texto += QStringLiteral("\n\nNo desenho, mas não cadastrados (Importar lotes / Novo lote): ") + naoCadastrados.join(QStringLiteral(", "))
                 + QStringLiteral(".");
    QMessageBox::information(pai, QStringLiteral("Desenho dos lotes"), texto);
    return true;
}

bool LoteamentosTela::limparDesenho(QWidget *pai, int)
{
    indisponivel(pai);
    return false;
}

bool LoteamentosTela::limparTudo(QWidget *pai, int)
{
    indisponivel(pai);
    return false;
}

bool LoteamentosTela::temAlgoParaLimpar(int idGrupo)
{
    if (idGrupo < 1)
        return false;
    if (!Loteamentos::desenho(idGrupo).contornos.isEmpty() || Loteamentos::carregarLoteamento(idGrupo).temPlanta
        || !Loteamentos::lotesSemVenda(idGrupo).isEmpty())
        return true;
    for (const Loteamentos::Lote &l : Loteamentos::lotes(idGrupo))
        if (l.mapaX >= 0 && l.mapaY >= 0)
            return true;
    return false;
}
