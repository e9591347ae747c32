#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A lista da tela "Contratos": cada contrato com a descrição do imóvel e os nomes dos locatários,
// lidos de uma vez em poucas consultas (nunca uma por contrato), e a conferência do que impede
// excluir um contrato pela lista.
namespace ListaDeContratos {

struct Linha
{
    qint64 id = 0;
    QString imovel;     // como Imoveis::descricao (vazio sem o imóvel)
    QString locatarios; // os nomes em ordem de nome, juntos por " e "
    double aluguel = 0;
    int diaVencimento = 0;
    QString inicio, fim; // "yyyy-MM-dd", como guardados
    bool ativo = false;  // situacao = 'ativo'
};

// Os contratos (só os ativos sem `comEncerrados`) na ordem da consulta, o início mais novo primeiro,
// só os que casam com a busca (sem os espaços das pontas; vazia = todos). Uma consulta que não roda
// deixa a lista vazia e `ok` falso.
std::vector<Linha> ler(bool comEncerrados, const QString &busca, bool *ok = nullptr);

// A busca da lista: parte do texto do imóvel ou dos locatários, sem diferença de maiúsculas, ou
// exatamente o número do contrato (o id ou o número como se mostra, "2-15")
class Busca
{
public:
    explicit Busca(const QString &texto);
    bool vazia() const { return m_texto.isEmpty(); }
    bool casa(const Linha &linha) const;

private:
    QString m_texto;
    qint64 m_id = -1;       // o texto lido como id em decimal
    qint64 m_visivel = -1;  // o texto lido como número visível ("computador-número")
};

// As consultas de ler(), na ordem em que rodam
QStringList consultas(bool comEncerrados);

// Por que a lista não deixa excluir o contrato: "já tem aluguéis lançados", "tem documentos emitidos"
// ou "tem vistorias" (o primeiro que houver); vazio quando nada está ligado a ele. Uma contagem que
// não roda conta zero: a própria exclusão da ficha confere de novo.
QString motivoParaNaoExcluir(qint64 id);

} // namespace ListaDeContratos
