// O celular do vistoriador no editor de vistoria: o diálogo do link, a situação e a busca do que chegou.

#include "vistorias/VistoriaDialog.h"

#include "vistorias/CelularDialog.h"
#include "vistorias/VistoriaCampo.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVariant>

namespace {

// O que o celular usa do editor; cada função confere que o editor ainda existe
EditorDoCelular editorDoCelular(VistoriaDialog *editor, QLabel *situacao, QLabel *linhaResultado)
{
    QPointer<VistoriaDialog> eu(editor);
    QPointer<QLabel> rotulo(situacao);
    QPointer<QLabel> linha(linhaResultado);
    EditorDoCelular e;
    e.janela = editor;
    e.salvarCabecalho = [eu] {
        if (eu)
            eu->salvarCabecalho();
    };
    e.recarregar = [eu] {
        if (!eu)
            return;
        eu->recarregarCabecalho();
        eu->carregarComodos(eu->comodoSelecionado());
    };
    e.mostrarSituacao = [eu] {
        if (eu)
            eu->mostrarSituacaoCelular();
    };
    e.receber = [eu](bool pedida) {
        if (eu)
            eu->receberDoCelular(pedida);
    };
    e.mostrarResultado = [linha](const QString &html) {
        if (linha)
            linha->setText(html);
    };
    e.mostrarAvisoNaSituacao = [rotulo](const QString &html) {
        if (rotulo)
            rotulo->setText(html);
    };
    return e;
}

} // namespace

void VistoriaDialog::abrirCelular()
{
    CelularNoEditor::abrirJanela(m_vistoria.id, editorDoCelular(this, m_situacaoCelular, m_linhaResultado));
}

void VistoriaDialog::receberDoCelular(bool pedidoPeloUsuario)
{
    CelularNoEditor::receber(m_vistoria.id, pedidoPeloUsuario, editorDoCelular(this, m_situacaoCelular, m_linhaResultado));
}

void VistoriaDialog::mostrarSituacaoCelular()
{
    CelularNoEditor::mostrarSituacao(m_vistoria.id, m_situacaoCelular, m_btCelular, m_concluida && m_concluida->isChecked());
    // A primeira vez é a do editor recém-montado: com link aberto, busca logo depois de abrir
    if (!property("celularPrimeiraBusca").toBool()) {
        setProperty("celularPrimeiraBusca", true);
        if (VistoriaCampo::sessaoDa(m_vistoria.id).existe) {
            QPointer<VistoriaDialog> eu(this);
            QTimer::singleShot(300, this, [eu] {
                if (eu)
                    eu->receberDoCelular(false);
            });
        }
    }
}
