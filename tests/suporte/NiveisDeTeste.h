#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BancoTeste;

// Para conferir que cada gravação dos modelos pede o nível do usuário ela mesma: os usuários de
// teste (o modelo "Consulta", "Só ver" no módulo, sem acesso ao módulo e o administrador), o retrato
// de todas as tabelas do banco e a conferência de uma operação contra um perfil.
namespace NiveisDeTeste {

enum class Perfil { Consulta, SoVer, SemAcesso, Tudo };

// Os três que não podem e o que pode tudo, na ordem das linhas dos testes
const QList<Perfil> &perfis();
QString nomeDoPerfil(Perfil perfil);
// O nível que o perfil dá ao módulo: "Só ver" e "Sem acesso" têm tudo nos outros módulos
int nivelNoModulo(Perfil perfil, const QString &modulo);

// Grava no banco aberto o usuário do perfil (para o módulo), se ainda não está, e entra com ele. O mesmo
// usuário, com o mesmo id, em cada banco novo: a sessão que já é dele não entra de novo (cada entrada
// custa um hash).
bool entrarComo(Perfil perfil, const QString &modulo);

// O nome do módulo como as recusas o escrevem ("Contratos", "Cobranças"...)
QString nomeDoModulo(const QString &modulo);

// Todas as linhas de todas as tabelas do banco aberto, tabela por tabela, em texto
using Retrato = QMap<QString, QStringList>;
Retrato retrato();
// O que mudou de um retrato para o outro, para a mensagem de falha (vazio = igual)
QString diferenca(const Retrato &antes, const Retrato &depois);

// Uma gravação de um modelo: o módulo que a guarda, o nível que ela pede e a chamada (falso com o
// motivo em *erro)
struct Operacao
{
    QString nome;
    QString modulo;
    int nivel = 2;
    std::function<bool(QString *erro)> chamar;
};

// Os casos de uma lista de operações: uma linha por perfil e operação (colunas "perfil" e "operacao")
void linhas(const QList<Operacao> &operacoes);
// Entra com o perfil e chama a operação: sem o nível, falso, a recusa com o nome do módulo e o banco
// inteiro igual; com ele, a operação grava. As falhas saem pelo QTest.
void conferir(const Operacao &operacao, Perfil perfil);
// A operação da linha pelo nome
const Operacao *procurar(const QList<Operacao> &operacoes, const QString &nome);

// O banco montado de um teste, que serve às linhas seguintes enquanto nada o mudou: uma recusa
// conferida deixa tudo igual, então só depois de uma linha que grava (ou que falhou) ele é refeito.
// Cada banco novo custa o esquema inteiro; as recusas são três de cada quatro linhas.
class BancoDasLinhas
{
public:
    explicit BancoDasLinhas(std::function<void()> montar);
    ~BancoDasLinhas();
    BancoDasLinhas(const BancoDasLinhas &) = delete;
    BancoDasLinhas &operator=(const BancoDasLinhas &) = delete;
    // No init(): o banco pronto (refeito quando sujo); falso quando não abriu
    bool preparar(QString *erro);
    // No cleanup(): a linha gravou ou falhou, o próximo banco é novo
    void sujar() { m_sujo = true; }
    QString pasta() const;

private:
    std::function<void()> m_montar;
    std::unique_ptr<BancoTeste> m_banco;
    bool m_sujo = true;
};

// O teste de uma família de modelos: cada operação de operacoes() tentada por cada perfil, sobre o banco
// montado por montar() (refeito só depois de uma linha que gravou ou falhou). Os testes próprios da família
// vêm nos slots da subclasse, depois destes.
class TesteDasGravacoes : public QObject
{
    Q_OBJECT

public:
    explicit TesteDasGravacoes(std::function<void()> montar);

protected:
    virtual QList<Operacao> operacoes() const = 0;
    QString pasta() const { return m_banco.pasta(); }

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void cadaGravacaoConfereONivel_data();
    void cadaGravacaoConfereONivel();

private:
    BancoDasLinhas m_banco;
    bool m_gravou = true;
};

} // namespace NiveisDeTeste
