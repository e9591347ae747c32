#pragma once

#include <QString>

// Os comandos do editor de modelos sobre documento_modelos (o comum não tem camada de modelo própria).
// As falhas devolvem o texto do banco em *erro, para o editor mostrar; quem grava ou exclui passa
// antes pela guarda que o produto deu (Produto::podeMudarModelos); sem guarda dada, nada se grava nem exclui.
namespace ArquivoDeModelos {

struct Linha
{
    QString nome;
    QString contexto;
    QString html;
};

// Falso quando o modelo não existe (apagado noutro computador) ou a leitura falhou
bool ler(int id, Linha *linha);
// Modelo novo de HTML vazio; devolve o id da linha nova, 0 na falha
int criar(const QString &nome, const QString &contexto, QString *erro = nullptr);
// Cópia da linha guardada, com " (cópia)" no nome; devolve o id da cópia, 0 na falha
int duplicar(int id, QString *erro = nullptr);
bool salvar(int id, const QString &nome, const QString &contexto, const QString &html, QString *erro = nullptr);
// Falso com a recusa do produto ou o texto do banco; quem chama recarrega a lista de qualquer jeito
bool excluir(int id, QString *erro = nullptr);

} // namespace ArquivoDeModelos
