#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QJsonObject;

// Controle dos arquivos guardados (documentos, fotos) trocados entre os computadores da rede.
// Cada arquivo tem no servidor uma chave tirada do nome, igual em todos os computadores; o que
// já está lá fica em sync_arquivos_ok, o que falhou ao baixar espera em sync_arquivos_espera.
//
// Os nomes das fotos vêm de linhas recebidas de outros computadores: só passam o imóvel ou a
// vistoria com número positivo e a foto com 16 dígitos hexadecimais minúsculos, e o caminho montado
// tem de ficar dentro da pasta de dados. O resto é ignorado em toda operação de arquivo.
class SyncArquivos
{
public:
    struct Arquivo
    {
        QString chave;          // 64 dígitos hexadecimais minúsculos
        QString caminho;        // foto: relativo à pasta de dados, com "/"; vazio para documento
        qint64 idDocumento = 0; // documento: id em documentos_emitidos; 0 para foto

        QString descricao() const;
    };

    // Maior arquivo mandado (antes de cifrar); 0 byte ou mais que isso nunca sobe
    static constexpr qint64 kMaiorArquivo = 20971520;

    // A cada abertura do banco, depois de DbLocal::inicializar (a partida chama)
    static bool preparar(QString *erro = nullptr);

    static QList<Arquivo> paraEnviar(int limite);
    static QList<Arquivo> paraBaixar(int limite);

    // Os bytes do arquivo; vazio quando não abre, a linha não existe ou o nome não é aceito
    static QByteArray ler(const Arquivo &arquivo);
    // Foto: grava por um temporário ao lado e só então troca pelo nome final (só do dono, nunca através de um
    // atalho deixado na pasta); documento: o conteúdo na linha
    static bool gravar(const Arquivo &arquivo, const QByteArray &bytes, QString *erro = nullptr);

    static void marcarNoServidor(const QString &chave);
    static void marcarEspera(const QString &chave);

    // O arquivo que o servidor não aceitou: fica para a próxima passada, e a falha é contada (outra
    // chave recomeça a conta). falhaDeEnvio dá a última frase e as vezes seguidas; vazio quando não
    // há arquivo parado. Limpar com chave vazia tira qualquer anotação (uma passada que subiu tudo)
    static void anotarFalhaDeEnvio(const Arquivo &arquivo, const QString &frase);
    static QString falhaDeEnvio(int *vezes = nullptr);
    static void limparFalhaDeEnvio(const QString &chave = QString());

    // Apaga os dois arquivos de uma foto cuja linha foi excluída em outro computador
    static void apagarArquivosDaLinha(const QString &tabela, const QJsonObject &linha);

    // Chave no servidor do arquivo de nome dado (caminho relativo da foto, ou "documentos_emitidos/<id>")
    static QString chaveDoArquivo(const QString &nome);
    static Arquivo arquivoDoDocumento(qint64 id);

    // Nomes aceitos: número do imóvel/vistoria positivo em decimal, id da foto com 16 dígitos
    // hexadecimais minúsculos, caminho de foto "db/anuncios|vistorias/<pai>/<foto>-g|m.jpg" que
    // fica dentro da pasta de dados
    static bool paiValido(const QString &pai);
    static bool idDeFotoValido(const QString &id);
    static bool caminhoDeFotoValido(const QString &caminho);
    // O caminho no disco (pasta de dados + "/" + relativo); vazio quando o caminho não é aceito
    static QString caminhoNoDisco(const QString &caminho);
};
