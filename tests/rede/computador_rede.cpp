// Um computador da rede num processo próprio, para os testes de vários computadores: abre (ou cria) o
// banco da pasta dada, com a biblioteca de verdade, e obedece a uma linha de comando por vez na
// entrada padrão, respondendo uma linha na saída ("ok ..." ou "erro ...").
//
//     entrar <número> <token> <chave em hexadecimal> <nome>   o computador já aceito na rede
//     sql <comando>                                          uma edição (a captura anota)
//     valor <consulta>                                       o primeiro valor da primeira linha
//     receber <id> <yyyy-MM-dd> <centavos> <forma>           o recebimento à mão de um lançamento
//     acerto <contrato> <saída> <vencimento> [d|c:<centavos>:<texto>]...
//                                                            o acerto da rescisão gravado, com os débitos (d) e
//                                                            créditos (c) dados ("_" no texto é o espaço); a
//                                                            resposta traz o saldo do termo em centavos
//     reabrir <contrato>                                     o contrato encerrado reaberto (com o acerto desfeito)
//     cobrancas <yyyy-MM-dd>                                 o que a tela Cobranças lista em aberto, com a multa e
//                                                            os juros do dia: quantos e a soma em centavos
//     previsto <yyyy-MM>                                     o a receber do fluxo de caixa do mês, em centavos
//     repassado <yyyy-MM>                                    o recebido dos repasses do mês, somado, em centavos
//     desfazer <id>                                          o desfazer do recebimento de um lançamento
//     ciclo                                                  um ciclo de sincronização inteiro
//     foto                                                   manda a foto do banco (até o último lote aplicado)
//     pedir <id do sistema> <nome>                           pede para entrar na rede (o código de conferência)
//     consultar                                              consulta o pedido (o estado e a mensagem)
//     avisos                                                 o que a rede disse ao usuário desde o último "avisos"
//     estado                                                 ultima_seq, mudanças e lotes não confirmados
//     sair
//
// O endereço do serviço vem de TARVELO_API; a casa e as configurações, das variáveis XDG_*.
#include "banco/DbLocal.h"
#include "banco/SyncLocal.h"
#include "cadastro/MeuCadastro.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comuns/Dinheiro.h"
#include "contratos/Contratos.h"
#include "contratos/Rescisao.h"
#include "financeiro/FluxoCaixa.h"
#include "financeiro/Repasses.h"
#include "janela/Partida.h"
#include "lancamentos/CobrancasLista.h"
#include "lancamentos/Recebimento.h"
#include "rede/SyncLotes.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QDate>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <unistd.h>

namespace {

// O que a rede mostrou ao usuário (as caixas da janela e a barra de status), na ordem
QStringList &avisosMostrados()
{
    static QStringList lista;
    return lista;
}

void responder(const QString &linha)
{
    QString uma = linha;
    uma.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray saida = uma.toUtf8() + '\n';
    fwrite(saida.constData(), 1, size_t(saida.size()), stdout);
    fflush(stdout);
}

bool rodar(const QString &sql, const QVariantList &valores = {}, QString *erro = nullptr, int *linhas = nullptr)
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        if (erro)
            *erro = q.lastError().text();
        return false;
    }
    if (linhas)
        *linhas = q.numRowsAffected();
    return true;
}

void entrar(const QStringList &partes)
{
    if (partes.size() < 5) {
        responder(QStringLiteral("erro entrar <número> <token> <chave> <nome>"));
        return;
    }
    const QByteArray chave = QByteArray::fromHex(partes.at(3).toLatin1());
    QString erro;
    const bool ok = rodar(QStringLiteral("INSERT OR IGNORE INTO meu_cadastro (id) VALUES (1)"), {}, &erro)
                    && rodar(QStringLiteral("UPDATE meu_cadastro SET token_api = ?, backup_chave_dados = ? WHERE id = 1"),
                             {partes.at(2), QString::fromLatin1(chave.toBase64())}, &erro);
    if (!ok) {
        responder(QStringLiteral("erro ") + erro);
        return;
    }
    SyncLocal::gravarEstado(QStringLiteral("computador"), partes.at(1));
    SyncLocal::gravarEstado(QStringLiteral("nome"), partes.mid(4).join(QLatin1Char(' ')));
    SyncLocal::gravarEstado(QStringLiteral("responsavel"), QStringLiteral("0"));
    SyncLotes::guardarUltimaSeq(0);
    SyncLocal::ligarCaptura(true);
    TokenNoCofre::esquecer();
    responder(QStringLiteral("ok ") + TokenNoCofre::ler());
}

void comando(const QString &linha)
{
    const QStringList partes = linha.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString nome = partes.value(0);
    if (nome == QLatin1String("entrar")) {
        entrar(partes);
    } else if (nome == QLatin1String("sql")) {
        QString erro;
        int linhas = 0;
        if (rodar(linha.mid(4), {}, &erro, &linhas))
            responder(QStringLiteral("ok %1").arg(linhas));
        else
            responder(QStringLiteral("erro ") + erro);
    } else if (nome == QLatin1String("valor")) {
        QSqlQuery q;
        if (q.exec(linha.mid(6)) && q.next())
            responder(QStringLiteral("ok ") + q.value(0).toString());
        else
            responder(QStringLiteral("erro ") + q.lastError().text());
    } else if (nome == QLatin1String("receber")) {
        const Usuarios::PeloSistema sistema;
        const Recebimento::Gravacao g =
            Recebimento::receber(partes.value(1).toInt(), QDate::fromString(partes.value(2), Qt::ISODate),
                                 partes.value(3).toLongLong(), partes.value(4));
        if (g.resultado == Recebimento::Resultado::Gravado)
            responder(QStringLiteral("ok %1").arg(g.idRestante));
        else
            responder(QStringLiteral("erro ") + g.mensagem);
    } else if (nome == QLatin1String("acerto")) {
        const Usuarios::PeloSistema sistema;
        Rescisao::Acerto a(partes.value(1).toInt());
        a.dataSaida = QDate::fromString(partes.value(2), Qt::ISODate);
        a.vencimento = QDate::fromString(partes.value(3), Qt::ISODate);
        a.dispensarMulta = true;
        Rescisao::calcular(a);
        for (const QString &item : partes.mid(4)) {
            const QStringList c = item.split(QLatin1Char(':'));
            a.itens.append({c.value(2).replace(QLatin1Char('_'), QLatin1Char(' ')), double(c.value(1).toLongLong()) / 100.0,
                            c.value(0) == QLatin1String("c")});
        }
        QString erro;
        if (Rescisao::gravarAcerto(a, &erro))
            responder(QStringLiteral("ok %1").arg(Dinheiro::centavos(a.saldo())));
        else
            responder(QStringLiteral("erro ") + erro);
    } else if (nome == QLatin1String("reabrir")) {
        const Usuarios::PeloSistema sistema;
        QString erro;
        if (Contratos::reabrir(partes.value(1).toInt(), &erro))
            responder(QStringLiteral("ok"));
        else
            responder(QStringLiteral("erro ") + erro);
    } else if (nome == QLatin1String("cobrancas")) {
        CobrancasLista lista;
        CobrancasLista::Filtro filtro;
        filtro.de = QStringLiteral("0000-01-01");
        filtro.ate = QStringLiteral("9999-12-31");
        filtro.hoje = QDate::fromString(partes.value(1), Qt::ISODate);
        const CobrancasLista::Resumo r = lista.carregar(filtro);
        responder(r.falhou ? QStringLiteral("erro a lista falhou")
                           : QStringLiteral("ok %1 %2").arg(r.linhas).arg(Dinheiro::centavos(r.soma)));
    } else if (nome == QLatin1String("previsto")) {
        const QDate mes = QDate::fromString(partes.value(1) + QStringLiteral("-01"), Qt::ISODate);
        responder(QStringLiteral("ok %1").arg(Dinheiro::centavos(FluxoCaixa::somar(FluxoCaixa::linhasDoMes(mes, true)).aReceber)));
    } else if (nome == QLatin1String("repassado")) {
        qint64 centavos = 0;
        for (const Repasses::Linha &l : Repasses::doMes(partes.value(1)))
            centavos += Dinheiro::centavos(l.recebido);
        responder(QStringLiteral("ok %1").arg(centavos));
    } else if (nome == QLatin1String("desfazer")) {
        const Usuarios::PeloSistema sistema;
        QString erro;
        if (Recebimento::desfazer(partes.value(1).toInt(), &erro))
            responder(QStringLiteral("ok"));
        else
            responder(QStringLiteral("erro ") + erro);
    } else if (nome == QLatin1String("foto")) {
        SyncRede::instancia().mandarFoto(SyncLotes::ultimaSeqAplicada(), [](bool ok, const QString &mensagem) {
            responder((ok ? QStringLiteral("ok ") : QStringLiteral("falha ")) + mensagem);
        });
    } else if (nome == QLatin1String("pedir")) {
        SyncRede::instancia().pedirEntrada(partes.value(1), partes.mid(2).join(QLatin1Char(' ')),
                                           [](bool ok, const QString &texto) {
                                               responder((ok ? QStringLiteral("ok ") : QStringLiteral("falha ")) + texto);
                                           });
    } else if (nome == QLatin1String("consultar")) {
        SyncRede::instancia().consultarPedido([](SyncRede::EstadoPedido estado, const QString &texto) {
            responder(QStringLiteral("ok %1 ").arg(int(estado)) + texto);
        });
    } else if (nome == QLatin1String("avisos")) {
        // O que a última gravação pôs na fila (a conferência dela) roda antes da resposta
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        responder(QStringLiteral("ok ") + avisosMostrados().join(QStringLiteral(" ¦ ")));
        avisosMostrados().clear();
    } else if (nome == QLatin1String("ciclo")) {
        SyncRede::instancia().sincronizar([](bool ok, const QString &mensagem) {
            responder((ok ? QStringLiteral("ok ") : QStringLiteral("falha ")) + mensagem);
        });
    } else if (nome == QLatin1String("estado")) {
        QSqlQuery q;
        q.exec(QStringLiteral("SELECT COUNT(*) FROM sync_lotes_enviados WHERE seq = 0"));
        const int naoConfirmados = q.next() ? q.value(0).toInt() : -1;
        responder(QStringLiteral("ok %1 %2 %3").arg(SyncLotes::ultimaSeqAplicada()).arg(SyncLocal::pendentes()).arg(naoConfirmados));
    } else if (nome == QLatin1String("sair")) {
        responder(QStringLiteral("ok"));
        SyncLocal::esquecerConsultas();
        DbLocal::fechar();
        QCoreApplication::exit(0);
    } else {
        responder(QStringLiteral("erro comando desconhecido: ") + nome);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        fprintf(stderr, "uso: computador_rede <pasta de dados>\n");
        return 2;
    }
    DbLocal::usarPastaDeDados(args.at(1));
    QString erro;
    if (!Partida::abrirBanco(&erro)) {
        fprintf(stderr, "banco: %s\n", qPrintable(erro));
        return 1;
    }
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), DbLocal::pastaDeDados(), MeuCadastro::tokenDoBanco, {});
    QObject::connect(&SyncRede::instancia(), &SyncRede::alteracoesSubstituidas, &app,
                     [](const QStringList &avisos) { avisosMostrados() << avisos; });
    QObject::connect(&SyncRede::instancia(), &SyncRede::salvoSoNesteComputador, &app,
                     [](const QString &aviso) { avisosMostrados() << aviso; });

    QByteArray buffer;
    QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&entrada, &QSocketNotifier::activated, &app, [&buffer, &entrada]() {
        char bloco[65536];
        const ssize_t n = ::read(STDIN_FILENO, bloco, sizeof bloco);
        if (n <= 0) {
            entrada.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        buffer.append(bloco, n);
        qsizetype fim;
        while ((fim = buffer.indexOf('\n')) >= 0) {
            const QString linha = QString::fromUtf8(buffer.left(fim)).trimmed();
            buffer.remove(0, fim + 1);
            if (!linha.isEmpty())
                comando(linha);
        }
    });
    responder(QStringLiteral("pronto"));
    return app.exec();
}
