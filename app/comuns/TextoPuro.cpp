#include "comuns/TextoPuro.h"

#include "comum/texto/OndrelTexto.h"

namespace TextoPuro {

QMessageBox::StandardButton perguntar(QWidget *pai, const QString &titulo, const QString &texto,
                                      QMessageBox::StandardButtons botoes, QMessageBox::StandardButton padrao)
{
    return OndrelTexto::perguntar(pai, titulo, texto, botoes, padrao);
}

bool confirmar(QWidget *pai, const QString &titulo, const QString &texto)
{
    return perguntar(pai, titulo, texto) == QMessageBox::Yes;
}

void informar(QWidget *pai, const QString &titulo, const QString &texto) { OndrelTexto::informar(pai, titulo, texto); }

void avisar(QWidget *pai, const QString &titulo, const QString &texto) { OndrelTexto::avisar(pai, titulo, texto); }

void erro(QWidget *pai, const QString &titulo, const QString &texto) { OndrelTexto::erro(pai, titulo, texto); }

void resultado(QWidget *pai, bool ok, const QString &titulo, const QString &texto)
{
    if (ok)
        informar(pai, titulo, texto);
    else
        avisar(pai, titulo, texto);
}

QMessageBox::StandardButton caixa(QWidget *pai, QMessageBox::Icon icone, const QString &titulo, const QString &texto,
                                  QMessageBox::StandardButtons botoes, QMessageBox::StandardButton padrao)
{
    return OndrelTexto::caixa(pai, icone, titulo, texto, botoes, padrao);
}

QMessageBox::StandardButton caixaHtml(QWidget *pai, QMessageBox::Icon icone, const QString &titulo, const QString &html,
                                      QMessageBox::StandardButtons botoes, QMessageBox::StandardButton padrao)
{
    return OndrelTexto::caixaHtml(pai, icone, titulo, html, botoes, padrao);
}

void prepararCaixa(QMessageBox *c) { OndrelTexto::prepararCaixa(c); }

void prepararDialogo(QDialog *d) { OndrelTexto::prepararDialogo(d); }

void rotulo(QLabel *r, const QString &texto) { OndrelTexto::rotulo(r, texto); }

QLabel *novoRotulo(const QString &texto, QWidget *pai) { return OndrelTexto::novoRotulo(texto, pai); }

QString escapar(const QString &texto) { return OndrelTexto::escapar(texto); }

QString dica(const QString &texto) { return OndrelTexto::dica(texto); }

void dica(QWidget *alvo, const QString &texto) { OndrelTexto::dica(alvo, texto); }

QString juntarDica(const QString &texto, const QString &dicaPronta) { return OndrelTexto::juntarDica(texto, dicaPronta); }

bool enderecoWeb(const QString &endereco) { return OndrelTexto::enderecoWeb(endereco); }

bool abrirEndereco(const QString &endereco) { return OndrelTexto::abrirEndereco(endereco); }

} // namespace TextoPuro
