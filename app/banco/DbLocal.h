#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

class QSqlDatabase;

// Operações estáticas sobre o único banco local (conexão padrão).
class DbLocal
{
public:
    static constexpr int versaoAtual = 19;

    // Pasta de dados, caminho do banco e programa a reiniciar
    static QString pastaDeDados();
    // As regras da pasta de dados, dados a pasta do programa, $APPIMAGE e a pasta genérica do usuário
    static QString resolverPastaDeDados(const QString &pastaPrograma, const QString &appImage, const QString &generica);
    static QString caminhoDb();
    static QString programaParaReiniciar();

    // A pasta de dados fica desta cópia do programa enquanto ela roda (a trava db/tarvelo.db.lock, TravaDaPasta):
    // outra cópia aberta na mesma pasta (um duplo clique, o atalho e a partida automática juntos), neste ou
    // em outro computador, é recusada, com o texto que diz a pasta em *erro. Espera até esperaMs pela cópia que
    // está fechando (a que reiniciou o programa)
    static bool reservarPasta(int esperaMs, QString *erro = nullptr);

    // Restauração deixada pelo backup: aplicada na partida, antes de abrir o banco
    static bool aplicarRestauracaoPendente(QString *mensagem = nullptr);
    // A conferência que a partida faz no arquivo deixado para restaurar (cabeçalho de SQLite,
    // quick_check, versão que este programa abre); falso com o motivo, em minúsculas e com ponto
    static bool conferirRestauracao(const QString &caminho, QString *motivo);

    // Abre a conexão padrão, cria o que falta e atualiza o esquema
    static bool inicializar(QString *erro = nullptr);
    static int versaoBanco();
    // A abertura que falhou depois de o arquivo ser lido inteiro: quando o motivo é do disco (cheio, pasta
    // ou arquivo que não deixam gravar, outro programa no banco), o texto que diz isso e que os dados estão
    // intactos; vazio quando o motivo é outro (quem chama mostra o seu)
    static QString semGravar(const QString &detalhe);
    // A conexão padrão está aberta
    static bool aberto();
    // O arquivo da conexão padrão (o banco em uso), para quem o copia por uma conexão própria; sem conexão
    // aberta, caminhoDb()
    static QString arquivoAberto();

    // Texto para depois de " ORDER BY " que ignora acentos, caixa e espaços nas pontas
    static QString ordemAlfabetica(const QString &expressao);
    // Os ids como o json_each do SQLite lê ("[1,2,3]"): uma lista de qualquer tamanho num parâmetro só
    template <typename Ids>
    static QString listaJson(const Ids &ids)
    {
        QString t;
        t.reserve(qsizetype(ids.size()) * 9 + 2);
        t += QLatin1Char('[');
        bool primeiro = true;
        for (const auto id : ids) {
            if (!primeiro)
                t += QLatin1Char(',');
            primeiro = false;
            t += QString::number(id);
        }
        t += QLatin1Char(']');
        return t;
    }

    // Próximo id de uma tabela dentro da faixa deste computador; 0 (com o erro do driver em
    // *erro) quando não conseguiu ler ou reservar: um id nunca é dado duas vezes
    static qint64 novoId(const QString &tabela, QString *erro = nullptr);
    // O mesmo para `quantos` inclusões de uma vez, numa conexão dada (a própria de um trabalho fora da linha da
    // janela, ConexaoPropria): o primeiro de `quantos` ids seguidos, todos reservados; 0 com o erro em *erro
    static qint64 reservarIds(const QSqlDatabase &db, const QString &tabela, qint64 quantos, QString *erro = nullptr);

    // Cópia consistente do banco `origem` em `destino` (VACUUM INTO) por uma conexão só de leitura aberta
    // aqui e fechada no fim: serve fora da linha da janela, enquanto ela grava na conexão padrão. A
    // `continuar` é consultada durante a cópia; falsa, a cópia para e o destino é apagado. Falso com o
    // erro do SQLite em *erro
    static bool copiarBanco(const QString &origem, const QString &destino, QString *erro = nullptr,
                            const std::function<bool()> &continuar = {});

    // Fixa a pasta de dados (testes e medições usam pastas temporárias); vazio volta às regras
    static void usarPastaDeDados(const QString &pasta);
    // Fecha e remove a conexão padrão (testes que reabrem o banco)
    static void fechar();
};
