#include "cadastro/MeuCadastroView.h"

#include "janela/TelaIndisponivel.h"

#include <QLabel>
#include <QVBoxLayout>

// Ponto de extensão: o cadastro e as páginas de configuração chegam com o cadastro da imobiliária.
MeuCadastroView::MeuCadastroView(QWidget *parent)
    : TelaBase(parent)
{
    auto *lay = new QVBoxLayout(this);
    auto *aviso = new QLabel(TelaIndisponivel::texto(), this);
    aviso->setAlignment(Qt::AlignCenter);
    lay->addWidget(aviso);
}

QList<QPair<QString, QString>> MeuCadastroView::assuntos() { return {}; }

void MeuCadastroView::mostrarAssunto(const QString &) {}

QString MeuCadastroView::assuntoAtual() const { return m_assunto; }

void MeuCadastroView::esconderLista(bool) {}

bool MeuCadastroView::podeSair() { return true; }
