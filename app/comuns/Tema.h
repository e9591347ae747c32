#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

class QWidget;

// Os 15 temas de cores: chaves, nomes, cores por papel e fontes preferidas; e o que eles fazem
// na aplicação inteira (paleta, fonte e folha de estilo). Chaves comparadas com maiúsculas.
class Tema
{
public:
    static QStringList nomesTemas();
    static QString nomeExibicao(const QString &tema);
    static QString temaPadrao();
    // "#RRGGBB" do papel: texto, fundo_principal, fundo_widget, botao_primario,
    // botao_primario_letra, botao_secundario ou link.
    static QString cor(const QString &tema, const QString &papel);
    static QStringList fontes(const QString &tema);

    static bool existe(const QString &tema);
    // O tema guardado neste computador; um valor que não é tema vira o padrão.
    static QString temaSalvo();
    // O tema que vem depois no botão da barra de status (depois do último, o primeiro).
    static QString seguinte(const QString &atual);

    // Partes de MainWindow::aplicarTema que não dependem da janela.
    static QPalette paleta(const QString &tema);
    static QPalette paletaDaBarraDeStatus(const QString &tema);
    static QString estiloDaAreaConteudo(const QString &tema);
    static QString folhaDeEstilo(const QString &tema);
    // Paleta, fonte e folha de estilo da aplicação.
    static void aplicarNaAplicacao(const QString &tema);
    // O último tema aplicado na aplicação (o padrão antes do primeiro)
    static QString temaAplicado();

    // Razão de contraste entre duas cores opacas (WCAG 2), de 1 a 21
    static double contraste(const QColor &a, const QColor &b);
    // O texto secundário onde nenhuma regra fixa a cor: a cor "mid" do tema puxada para o texto
    // até ficar legível (pelo menos 4,5:1) no fundo da janela e no dos campos e painéis
    static QColor corSecundaria(const QString &tema);
    // O widget passa a usar a cor secundária (mais o estilo dado) e a acompanha a cada tema
    static void usarTextoSecundario(QWidget *widget, const QString &estiloExtra = QString());
};
