/*
 * Decides which buttons of a screen are hidden from the current user, going by the text on each
 * button. aplicar turns the user's level in the module and the right to publish into three
 * permissions, then gives OndrelUsuarios::esconderBotoes a test that classifies each button
 * through tipoDoBotao. A caption found in none of the sets gives Nenhum, and its button is left
 * alone. Changing a button's text on a screen can therefore change who sees it, and the sets here
 * must follow.
 */
#pragma once

#include "comum/usuarios/OndrelUsuarios.h"
#include "usuarios/Usuarios.h"

#include <QPushButton>
#include <QSet>
#include <QString>
#include <QWidget>

// A regra dos botões deste produto: pela legenda, o botão altera, exclui ou publica; o nível do
// usuário no módulo da tela decide se ele fica. Só esconde, nunca desabilita.
namespace PermissoesTela {

enum Tipo { Nenhum = 0, Altera = 1, Exclui = 2, Publica = 3 };

// The comparison is exact, including case and accents, and looks at the whole caption: "Desfazer"
// alters while "Desfazer o recebimento" deletes. An "&" for a keyboard shortcut would be part of
// the text and prevent a match.
inline int tipoDoBotao(QString legenda)
{
    // The sets are built on the first call and reused. No caption is in two of them, so the order
    // of the tests below does not affect the result; a caption added to two would take the first
    // type tested.
    static const QSet<QString> exclui = {
        QStringLiteral("Excluir"), QStringLiteral("Inativar"), QStringLiteral("Cancelar lançamento"),
        QStringLiteral("Cancelar a nota"), QStringLiteral("Desfazer o recebimento"), QStringLiteral("Tirar a foto"),
        QStringLiteral("Tirar o item"), QStringLiteral("Desativar")};
    static const QSet<QString> publica = {QStringLiteral("Publicar"), QStringLiteral("Pausar"),
                                          QStringLiteral("Tirar do ar"), QStringLiteral("Vitrine")};
    static const QSet<QString> altera = {
        QStringLiteral("Alterar"),
        QStringLiteral("Salvar"),
        QStringLiteral("Novo prédio / condomínio"),
        QStringLiteral("Novo prédio / condomínio / loteamento"),
        QStringLiteral("Novo imóvel"),
        QStringLiteral("Importar lotes"),
        QStringLiteral("Novo lote"),
        QStringLiteral("Limpar o desenho"),
        QStringLiteral("Importar o desenho dos lotes (DWG ou DXF)"),
        QStringLiteral("Desenho (DWG ou DXF)"),
        QStringLiteral("Cadastrar um lote neste loteamento"),
        QStringLiteral("Marcar na planta"),
        QStringLiteral("Girar a planta"),
        QStringLiteral("Novo contrato"),
        QStringLiteral("Nova pessoa"),
        QStringLiteral("Novo lançamento"),
        QStringLiteral("Novo anúncio"),
        QStringLiteral("Nova despesa"),
        QStringLiteral("Nova de saída"),
        QStringLiteral("Nova de entrada"),
        QStringLiteral("Encerrar contrato"),
        // "Vistoria..." fica fora: quem só vê os contratos vê as vistorias, sem mexer (a lista esconde o que cria ou
        // apaga, e o editor abre travado)
        QStringLiteral("Valor"),
        QStringLiteral("Usar como capa"),
        QStringLiteral("Pôr fotos"),
        QStringLiteral("Repassar"),
        QStringLiteral("Renomear"),
        QStringLiteral("Receber"),
        QStringLiteral("Reajustes"),
        QStringLiteral("Quem paga"),
        QStringLiteral("Preencher quem paga"),
        QStringLiteral("Não cobrar"),
        QStringLiteral("+ Item"),
        QStringLiteral("+ Cômodo"),
        QStringLiteral("Intermediária"),
        QStringLiteral("Incluir"),
        QStringLiteral("Gerar o mês"),
        QStringLiteral("Emitir as marcadas"),
        QStringLiteral("Descontos"),
        QStringLiteral("Configurar a nota"),
        QStringLiteral("Concluir"),
        QStringLiteral("Calcular as cotas"),
        QStringLiteral("Cadastrar um imóvel neste prédio / condomínio"),
        QStringLiteral("Cadastrar uma unidade neste condomínio"),
        QStringLiteral("Cadastrar um imóvel neste prédio"),
        QStringLiteral("Limpar tudo"),
        QStringLiteral("Adicionar proprietário"),
        QStringLiteral("Baixar as fotos do site"),
        QStringLiteral("Contas de recebimento"),
        QStringLiteral("Modelos de documentos"),
        QStringLiteral("\u25B2"),
        QStringLiteral("\u25BC"),
        QStringLiteral("Desfazer"),
        QStringLiteral("Pagar"),
        QStringLiteral("Emitir um documento"),
        QStringLiteral("Documento"),
        QStringLiteral("Escolher"),
        QStringLiteral("Usar o ícone do tarvelo"),
        QStringLiteral("Tirar"),
        QStringLiteral("Retirar"),
        QStringLiteral("Incluir cobrança"),
        QStringLiteral("Mudar cobrança"),
        QStringLiteral("Escolher corretor"),
        QStringLiteral("Sem corretor"),
        QStringLiteral("Novo chamado"),
        QStringLiteral("Anotar"),
        QStringLiteral("Reabrir"),
        QStringLiteral("Escolher imóvel"),
        QStringLiteral("Escolher quem pediu"),
        QStringLiteral("Enviar para assinar"),
        QStringLiteral("Assinatura digital"),
        QStringLiteral("Nova venda"),
        QStringLiteral("Escolher comprador"),
        QStringLiteral("Registrar desistência"),
        QStringLiteral("Comissão recebida"),
        QStringLiteral("Desfazer a comissão recebida"),
        QStringLiteral("Ligar a rede"),
        QStringLiteral("Entrar numa rede"),
        QStringLiteral("Nova conta"),
        QStringLiteral("Tornar padrão"),
        QStringLiteral("Baixa automática"),
        QStringLiteral("Ver o que sai agora"),
        QStringLiteral("Avisos enviados"),
        QStringLiteral("Enviar teste"),
        QStringLiteral("Buscar endereço"),
        // Abrem um editor que só grava: quem só vê perderia o que editou
        QStringLiteral("Editar a lista"),
        QStringLiteral("Dar acesso ao portal"),
        // Dão links do portal, gravam o que chega dele e pedem autorização aos proprietários
        QStringLiteral("Portal"),
        QStringLiteral("Buscar do portal"),
        QStringLiteral("Pedir autorização ao locador"),
    };

    // legenda is a copy, so trimming it does not touch the button. " Cancelar lançamento... "
    // becomes "Cancelar lançamento..." here, loses the three dots below and is found among the
    // deletions. The sets must therefore hold captions without the final dots.
    legenda = legenda.trimmed();
    // Only three separate dots are removed, not the single ellipsis character. The second trim
    // covers a space before them, as in "Excluir ...".
    if (legenda.endsWith(QLatin1String("...")))
        legenda = legenda.left(legenda.size() - 3).trimmed();
    if (exclui.contains(legenda))
        return Exclui;
    if (publica.contains(legenda))
        return Publica;
    if (altera.contains(legenda))
        return Altera;
    // Captions that only look, close or navigate can simply stay off the sets.
    return Nenhum;
}

// Call it once the buttons exist and have their captions, since the text is read when the test
// runs. Nothing here shows a button again if the user's rights grow later.
inline void aplicar(QWidget *tela, const QString &modulo)
{
    if (!tela)
        return;
    // Level 2 is enough to alter and level 3 to delete: at level 2 "Salvar" stays and "Excluir"
    // goes, while at level 1 both go.
    const bool podeAlterar = Usuarios::nivel(modulo) > 1;
    const bool podeExcluir = Usuarios::nivel(modulo) > 2;
    // Publishing does not depend on modulo: a user at level 3 in the module can still lose
    // "Publicar".
    const bool podePublicar = Usuarios::podePublicarAnuncios();
    // With all three permissions the test would answer false for every button, so the search
    // through the screen is skipped.
    if (podeAlterar && podeExcluir && podePublicar)
        return;
    // True means hide. The permissions are captured by value, so the test does not depend on this
    // function's local variables.
    OndrelUsuarios::esconderBotoes(tela, [podeAlterar, podeExcluir, podePublicar](QPushButton *b) {
        switch (tipoDoBotao(b->text())) {
        case Altera:
            return !podeAlterar;
        case Exclui:
            return !podeExcluir;
        case Publica:
            return !podePublicar;
        default:
            return false;
        }
    });
}

} // namespace PermissoesTela
