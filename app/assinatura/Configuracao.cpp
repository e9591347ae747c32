#include "assinatura/Assinatura.h"

#include "comum/cofre/Cofre.h"
#include "comum/cofre/TokenNoCofre.h"

#include <QFile>
#include <QSettings>

namespace Assinatura {

namespace {

const QString kChaveToken = QStringLiteral("autentique/token");
const QString kChaveTeste = QStringLiteral("autentique/teste");

// Endereços de fábrica; as instalações de homologação e os testes usam as variáveis de ambiente
const QString kServicoDeFabrica = QStringLiteral("https://api.autentique.com.br");
const QString kSiteDeFabrica = QStringLiteral("https://www.autentique.com.br");

// As configurações do usuário, lidas de novo a cada uso (nada guardado em memória)
#define AJUSTES(nome) QSettings nome(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo"))

// O arquivo das configurações pode guardar a chave (onde não há cofre): só o dono lê
void protegerArquivo(QSettings *cfg)
{
    cfg->sync();
    const QString arquivo = cfg->fileName();
    if (QFile::exists(arquivo))
        QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString doAmbiente(const char *variavel, const QString &padrao)
{
    const QString valor = qEnvironmentVariable(variavel).trimmed();
    QString endereco = valor.isEmpty() ? padrao : valor;
    while (endereco.endsWith(QLatin1Char('/')))
        endereco.chop(1);
    return endereco;
}

GravarNoCofre &gravacaoNoCofre()
{
    static GravarNoCofre g;
    return g;
}

bool gravarNoCofre(const QString &valor, bool *semCofre)
{
    if (gravacaoNoCofre())
        return gravacaoNoCofre()(servicoNoCofre(), contaNoCofre(), valor, semCofre);
    return Cofre::gravar(servicoNoCofre(), contaNoCofre(), valor, semCofre);
}

bool falhar(QString *erro, const QString &texto)
{
    if (erro)
        *erro = texto;
    return false;
}

} // namespace

void usarGravacaoNoCofre(GravarNoCofre gravar) { gravacaoNoCofre() = std::move(gravar); }

QString enderecoDoServico() { return doAmbiente("TARVELO_ASSINATURA", kServicoDeFabrica); }

QString enderecoDoSite() { return doAmbiente("TARVELO_ASSINATURA_SITE", kSiteDeFabrica); }

QString servicoNoCofre() { return TokenNoCofre::servico(); }

QString contaNoCofre() { return QStringLiteral("autentique@") + TokenNoCofre::codigoDaPasta(); }

QString token()
{
    AJUSTES(ajustes);
    QSettings *cfg = &ajustes;
    // Uma chave nas configurações é a da última gravação feita sem cofre (ou de uma versão antiga):
    // vale ela, e vai para o cofre assim que ele aceitar; só então sai das configurações
    const QString nasConfiguracoes = cfg->value(kChaveToken).toString().trimmed();
    if (!nasConfiguracoes.isEmpty()) {
        if (Cofre::gravar(servicoNoCofre(), contaNoCofre(), nasConfiguracoes)) {
            cfg->remove(kChaveToken);
            protegerArquivo(cfg);
            if (cfg->contains(kChaveToken))
                qWarning("[Assinatura] a chave foi para o cofre, mas a cópia das configurações não saiu");
        } else {
            protegerArquivo(cfg);
        }
        return nasConfiguracoes;
    }
    QString doCofre;
    if (Cofre::ler(servicoNoCofre(), contaNoCofre(), &doCofre) == Cofre::Leitura::Encontrado)
        return doCofre.trimmed();
    return QString();
}

bool salvarToken(const QString &texto, QString *erro)
{
    const QString t = texto.trimmed();
    AJUSTES(ajustes);
    QSettings *cfg = &ajustes;
    // Uma chave que sobrasse nas configurações passaria na frente da do cofre na próxima leitura
    const auto semCopiaNasConfiguracoes = [cfg, erro]() {
        cfg->remove(kChaveToken);
        protegerArquivo(cfg);
        if (cfg->status() != QSettings::NoError || cfg->contains(kChaveToken))
            return falhar(erro, QStringLiteral("Não consegui tirar a chave antiga das configurações deste computador (%1).")
                                    .arg(cfg->fileName()));
        return true;
    };
    if (t.isEmpty()) {
        Cofre::apagar(servicoNoCofre(), contaNoCofre());
        return semCopiaNasConfiguracoes();
    }
    bool semCofre = false;
    if (gravarNoCofre(t, &semCofre))
        return semCopiaNasConfiguracoes();
    if (!semCofre) {
        qWarning("[Assinatura] o cofre recusou a chave; ela não foi guardada");
        return falhar(erro, QStringLiteral("O cofre de credenciais deste computador recusou a chave: ela não foi salva. "
                                           "Confira se o cofre (chaveiro do sistema) está destravado e tente de novo."));
    }
    cfg->setValue(kChaveToken, t);
    protegerArquivo(cfg);
    if (cfg->status() != QSettings::NoError || cfg->value(kChaveToken).toString() != t)
        return falhar(erro, QStringLiteral("Não consegui gravar a chave nas configurações deste computador (%1): ela não foi "
                                           "salva.")
                                .arg(cfg->fileName()));
    return true;
}

bool modoTeste()
{
    AJUSTES(cfg);
    return cfg.value(kChaveTeste, true).toBool();
}

void salvarModoTeste(bool teste)
{
    AJUSTES(ajustes);
    QSettings *cfg = &ajustes;
    cfg->setValue(kChaveTeste, teste);
    protegerArquivo(cfg);
}

bool configurada() { return !token().isEmpty(); }

} // namespace Assinatura
