// Medição de um passo do laço da emissão (Nfse::Emissor) num condomínio de 400 unidades: a configuração lida
// de novo, a linha achada, os problemas, o número da DPS guardado, a nota gravada, a DPS montada, validada,
// assinada e guardada. A rede fica de fora: a Sefin aponta para uma porta fechada de 127.0.0.1 e o envio
// termina depois, sem entrar na conta. O primeiro passo de cada emissão lê as linhas do mês uma vez; os
// seguintes não leem o mês de novo.
// Uso: build/bench/bench_nfse_emissor [passos]   (padrão 50)
#include "banco/DbLocal.h"
#include "janela/VizinhosDaNota.h"
#include "nfse/Emissor.h"
#include "nfse/Nfse.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

#include "apoio/Agencia.h"
#include "apoio/CertificadoDeMedida.h"
#include "apoio/Medida.h"

namespace {

bool exec(QSqlQuery &q, const QVariantList &valores)
{
    for (int i = 0; i < valores.size(); ++i)
        q.bindValue(i, valores.at(i));
    if (!q.exec()) {
        Medida::saida() << q.lastQuery() << ": " << q.lastError().text() << Qt::endl;
        return false;
    }
    return true;
}

// 400 unidades com quem paga (CPF válido), endereço do condomínio e as cotas do mês (condomínio e fundo)
QList<int> montarCondominio(int id, int unidades, const QString &mes)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery g, p, im, co, l;
    g.prepare(QStringLiteral("INSERT INTO grupos (id, tipo, nome, cnpj, endereco, nr, bairro, cep) VALUES (?, 'condominio', "
                             "'Residencial de Medida', '11222333000181', 'Avenida Central', '500', 'Centro', '89600-000')"));
    p.prepare(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (?, ?, ?)"));
    im.prepare(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, inscricao_iptu) VALUES (?, ?, 'apartamento', ?, ?)"));
    co.prepare(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (?, ?, ?)"));
    l.prepare(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, valor, "
                             "vencimento, situacao) VALUES (?, ?, ?, 0, ?, ?, ?, ?, 'aberto')"));
    QList<int> cotas;
    if (!exec(g, {id}))
        return {};
    const QString vence = QDate::fromString(mes + QStringLiteral("-10"), QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyyy-MM-dd"));
    for (int u = 1; u <= unidades; ++u) {
        const int pessoa = 1000 + u, imovel = 1000 + u, cota = 1000 + u;
        if (!exec(p, {pessoa, QStringLiteral("Condômino %1").arg(u), Agencia::cpfComDigitos(100000000 + u * 7)})
            || !exec(im, {imovel, id, QStringLiteral("Apto %1").arg(100 + u, 4, 10, QLatin1Char('0')), QStringLiteral("01.%1").arg(u)})
            || !exec(co, {cota, imovel, pessoa})
            || !exec(l, {mes, pessoa, imovel, cota, QStringLiteral("condominio"), 420 + u % 7, vence})
            || !exec(l, {mes, pessoa, imovel, cota, QStringLiteral("fundo_reserva"), 42, vence}))
            return {};
        cotas << cota;
    }
    if (!db.commit())
        return {};
    Nfse::Config c = Nfse::config(id);
    c.cod_municipio = QStringLiteral("4208500");
    return Nfse::salvarConfig(c) ? cotas : QList<int>();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int passos = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 50;
    QTemporaryDir pasta;
    QDir().mkpath(pasta.path() + QStringLiteral("/db"));
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    qputenv("ONDREL_NFSE_TESTE", "https://127.0.0.1:9");
    qputenv("ONDREL_NFSE_PRODUCAO", "https://127.0.0.1:9");
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    Nfse::definirVizinhos(VizinhosDaNota::dasLinhas());
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    const int grupo = 900;
    const QList<int> cotas = montarCondominio(grupo, 400, mes);
    if (cotas.size() != 400) {
        Medida::saida() << "não montou o condomínio" << Qt::endl;
        return 1;
    }
    EVP_PKEY *chave = nullptr;
    auto certificado = std::make_shared<NfseCore::Certificado>();
    if (!CertificadoDeMedida::gerar(&chave, certificado.get())) {
        Medida::saida() << "não gerou o certificado" << Qt::endl;
        return 1;
    }
    EVP_PKEY_free(chave);

    // Cada passo num emissor novo (o primeiro passo de uma emissão, o que lê as linhas do mês); os seguintes de
    // uma emissão só saem depois da resposta do envio, e a diferença é a leitura do mês, medida à parte
    int enviando = 0;
    QString problema;
    std::vector<qint64> tempos;
    QElapsedTimer t;
    std::vector<std::unique_ptr<Nfse::Emissor>> emissores; // vivos até as respostas chegarem
    for (int i = 0; i < passos && i < cotas.size(); ++i) {
        emissores.push_back(std::make_unique<Nfse::Emissor>(certificado, grupo, mes));
        Nfse::Emissor &um = *emissores.back();
        QObject::connect(&um, &Nfse::Emissor::progresso, [&](int, const QString &situacao, const QString &mensagem) {
            if (situacao == QLatin1String("enviando"))
                ++enviando;
            else if (situacao == QLatin1String("rejeitada") && problema.isEmpty())
                problema = mensagem;
        });
        const int antes = enviando;
        um.emitir({cotas.at(i)});
        t.start();
        while (enviando == antes && t.elapsed() < 5000 && problema.isEmpty())
            QCoreApplication::processEvents();
        tempos.push_back(t.nsecsElapsed() / 1000);
    }
    t.start();
    while (t.elapsed() < 300)
        QCoreApplication::processEvents();
    if (!problema.isEmpty()) {
        Medida::saida() << "a linha não saiu: " << problema << Qt::endl;
        return 1;
    }
    std::vector<qint64> ordenados = tempos;
    std::sort(ordenados.begin(), ordenados.end());
    Medida::figura(QStringLiteral("um passo da emissão, 400 linhas, primeiro de cada emissão (mediana de %1)").arg(tempos.size()),
                   ordenados[ordenados.size() / 2],
                   QStringLiteral("alvo 20 ms: %1").arg(ordenados[ordenados.size() / 2] <= 20000 ? QStringLiteral("ok") : QStringLiteral("ACIMA")));
    const qint64 mesInteiro = Medida::melhorUs([&] { Nfse::linhasDaCompetencia(grupo, mes, QStringLiteral("2")); });
    Medida::figura(QStringLiteral("  dos quais as linhas do mês (lidas uma vez por emissão)"), mesInteiro);
    return 0;
}
