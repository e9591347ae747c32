// Arquivos guardados (documentos emitidos, fotos de anúncios e de vistorias) indo e vindo pela rede.
#include "rede/SyncRede.h"

#include "api/ApiHttp.h"
#include "rede/SyncArquivos.h"
#include "rede/SyncLotes.h"

#include <QDebug>
#include <QJsonObject>
#include <QJsonValue>

namespace {

constexpr int kArquivosPorPassada = 20;
constexpr int kTempoDoArquivoMs = 300000;

} // namespace

void SyncRede::enviarArquivos(Conclusao aoTerminar)
{
    using Arquivo = SyncArquivos::Arquivo;
    // Um pedido por vez; cada resposta chama o passo seguinte com o resto da lista
    auto passo = [this](auto self, QList<Arquivo> resto, Conclusao fim) -> void {
        while (!resto.isEmpty()) {
            const Arquivo arquivo = resto.takeFirst();
            const QByteArray bytes = SyncArquivos::ler(arquivo);
            if (bytes.isEmpty() || bytes.size() > SyncArquivos::kMaiorArquivo) {
                // Vazio, ilegível ou grande demais: nunca vai, e não se tenta de novo
                SyncArquivos::marcarNoServidor(arquivo.chave);
                continue;
            }
            const QByteArray selado = SyncLotes::cifrar(bytes, chave());
            if (selado.isEmpty()) {
                if (fim)
                    fim(false, QStringLiteral("Não consegui mandar o arquivo %1: este computador não tem a chave dos dados.")
                                   .arg(arquivo.descricao()));
                return;
            }
            Cabecalhos extras = cabecalhos();
            extras.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream")});
            extras.append({QByteArrayLiteral("X-Conteudo-Sha256"), hexSha256(selado).toLatin1()});
            ApiHttp::requisitarBruto(
                rede(), QByteArrayLiteral("PUT"), QStringLiteral("/v1/sync/arquivos/") + arquivo.chave, selado, extras,
                [this, self, resto, fim, arquivo](int status, const QByteArray &, const QJsonObject &resposta,
                                                  const QString &erroDeRede) {
                    if (status != 200 && status != 201 && status != 204) {
                        // Marcado como no servidor, os outros computadores esperariam por ele para
                        // sempre: fica para a próxima passada, e a falha repetida aparece na aba da rede
                        const QString frase = QStringLiteral("Não consegui mandar o arquivo ") + arquivo.descricao()
                                              + QStringLiteral(": ") + textoDoErro(status, resposta, erroDeRede);
                        SyncArquivos::anotarFalhaDeEnvio(arquivo, frase);
                        if (fim)
                            fim(false, frase);
                        return;
                    }
                    SyncArquivos::marcarNoServidor(arquivo.chave);
                    self(self, resto, fim);
                },
                kTempoDoArquivoMs);
            return;
        }
        // Tudo subiu: nenhum arquivo está parado
        SyncArquivos::limparFalhaDeEnvio();
        if (fim)
            fim(true, QString());
    };
    passo(passo, SyncArquivos::paraEnviar(kArquivosPorPassada), std::move(aoTerminar));
}

void SyncRede::baixarArquivos(std::function<void()> aoTerminar)
{
    using Arquivo = SyncArquivos::Arquivo;
    auto passo = [this](auto self, QList<Arquivo> resto, int gravados, std::function<void()> fim) -> void {
        if (resto.isEmpty()) {
            if (gravados > 0)
                avisarDadosRecebidos();
            if (fim)
                fim();
            return;
        }
        const Arquivo arquivo = resto.takeFirst();
        ApiHttp::requisitarBruto(
            rede(), QByteArrayLiteral("GET"), QStringLiteral("/v1/sync/arquivos/") + arquivo.chave, QByteArray(), cabecalhos(),
            [this, self, resto, gravados, fim, arquivo](int status, const QByteArray &bytes, const QJsonObject &,
                                                        const QString &) {
                bool guardado = false;
                if (status == 200) {
                    // Um arquivo nunca sobe com mais que o maior tamanho: aberto, não passa dele
                    const QByteArray aberto = SyncLotes::decifrar(bytes, chave(), SyncArquivos::kMaiorArquivo);
                    QString erro;
                    guardado = !aberto.isEmpty() && SyncArquivos::gravar(arquivo, aberto, &erro);
                    if (!guardado && !erro.isEmpty())
                        qWarning().noquote() << "[Rede] o arquivo" << arquivo.descricao() << "não foi gravado:" << erro;
                }
                if (guardado)
                    SyncArquivos::marcarNoServidor(arquivo.chave);
                else
                    SyncArquivos::marcarEspera(arquivo.chave);
                self(self, resto, gravados + (guardado ? 1 : 0), fim);
            },
            kTempoDoArquivoMs, ApiHttp::Tamanho::Arquivo);
    };
    passo(passo, SyncArquivos::paraBaixar(kArquivosPorPassada), 0, std::move(aoTerminar));
}
