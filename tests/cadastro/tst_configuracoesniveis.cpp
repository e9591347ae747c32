#include "anuncios/Anuncios.h"
#include "avisos/Avisos.h"
#include "credito/ConsultaCreditoBanco.h"
#include "informes/Dimob.h"
#include "suporte/BancoTeste.h"
#include "suporte/NiveisDeTeste.h"
#include "usuarios/AuthSistema.h"
#include "usuarios/Usuarios.h"

#include <QTest>

using NiveisDeTeste::Operacao;
using NiveisDeTeste::Perfil;

// As configurações que cada subsistema guarda (os avisos, o bloqueio, o CPF da DIMOB, a vitrine e o
// logotipo dela) e a consulta de crédito gravada: cada uma confere, no próprio modelo, o nível do módulo
// que a guarda. Quem não o tem é recusado com a frase que diz o módulo e o banco inteiro igual.
class TstConfiguracoesNiveis : public NiveisDeTeste::TesteDasGravacoes
{
    Q_OBJECT

public:
    TstConfiguracoesNiveis() : TesteDasGravacoes([] { montar(); }) {}

private:
    static void montar()
    {
        BancoTeste::exec("INSERT INTO meu_cadastro (id, nome) VALUES (1, 'Imobiliária Sol')");
        BancoTeste::exec("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (2, 'Beto Inquilino', '52998224725')");
    }

    QList<Operacao> operacoes() const override
    {
        const QString configuracoes = QStringLiteral("configuracoes");
        return {
            {QStringLiteral("configuração dos avisos"), configuracoes, 2,
             [](QString *erro) {
                 Avisos::Config c;
                 c.diasLembrete = 5;
                 return Avisos::salvarConfig(c, erro);
             }},
            {QStringLiteral("minutos do bloqueio"), configuracoes, 2,
             [](QString *erro) { return AuthSistema::salvarBloqueioMinutos(25, erro); }},
            {QStringLiteral("CPF do responsável da DIMOB"), QStringLiteral("informe_ir"), 2,
             [](QString *erro) { return Dimob::salvarCpfResponsavel(QStringLiteral("529.982.247-25"), erro); }},
            {QStringLiteral("vitrine"), QStringLiteral("anuncios"), 2,
             [](QString *erro) {
                 Anuncios::Vitrine v = Anuncios::vitrine();
                 v.nome = QStringLiteral("Sol Imóveis");
                 v.modelo = QStringLiteral("moderno");
                 return Anuncios::salvarVitrine(v, erro);
             }},
            {QStringLiteral("logotipo da vitrine"), QStringLiteral("anuncios"), 2,
             [](QString *erro) {
                 return Anuncios::salvarLogotipo(QStringLiteral("data:image/png;base64,iVBORw0KGgo="), erro);
             }},
            {QStringLiteral("consulta de crédito"), QStringLiteral("credito"), 2,
             [](QString *erro) {
                 ConsultaCredito::Consulta c;
                 c.idPessoa = 2;
                 c.documento = QStringLiteral("52998224725");
                 c.tipo = QStringLiteral("F");
                 c.protocolo = QStringLiteral("123");
                 c.consultadoEm = QStringLiteral("2025-03-01 10:00:00");
                 return ConsultaCredito::gravar(c, QByteArrayLiteral("{}"), erro) > 0;
             }},
        };
    }

private slots:
    // Quem altera os anúncios mas não tem o direito de publicar não muda a vitrine (é o que o público vê)
    void vitrinePedeODireitoDePublicar()
    {
        QVERIFY(NiveisDeTeste::entrarComo(Perfil::Consulta, QStringLiteral("anuncios")));
        BancoTeste::exec("UPDATE usuarios SET permissoes = '{\"anuncios\":3}', publicar_anuncios = 0 WHERE login = 'consulta'");
        QVERIFY(Usuarios::entrar(QStringLiteral("consulta"), QStringLiteral("s")));
        const NiveisDeTeste::Retrato antes = NiveisDeTeste::retrato();
        QString erro;
        QVERIFY(!Anuncios::salvarVitrine(Anuncios::vitrine(), &erro));
        QCOMPARE(erro, QStringLiteral("O seu usuário não pode publicar anúncios. Fale com o administrador do tarvelo."));
        QVERIFY(!Anuncios::salvarLogotipo(QString(), &erro));
        QCOMPARE(NiveisDeTeste::diferenca(antes, NiveisDeTeste::retrato()), QString());
        Usuarios::sair();
    }
};

QTEST_MAIN(TstConfiguracoesNiveis)
#include "tst_configuracoesniveis.moc"
