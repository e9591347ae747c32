#include "loteamentos/LoteamentosTela.h"

#include "comuns/TelaIndisponivel.h"
#include "loteamentos/Loteamentos.h"
#include "usuarios/Usuarios.h"

#include <QDialog>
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

bool LoteamentosTela::importarDesenho(QWidget *pai, int)
{
    indisponivel(pai);
    return false;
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
