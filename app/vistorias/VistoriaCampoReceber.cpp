// O que veio do celular: as páginas de lançamentos da sessão, cada envelope baixado, conferido,
// aberto e aplicado à vistoria pelo modelo, e a confirmação ao servidor até o maior número visto.
//
// Aplicar o mesmo lançamento duas vezes dá o mesmo resultado: os ids provisórios do celular caem
// sempre no mesmo cômodo ou item (vistoria_campo_ids), os valores são regravados iguais e a foto
// já importada é recusada pelo modelo como repetida. Por isso uma busca que para no meio não
// confirma nada da página, e a próxima começa dela de novo. Cada lançamento grava numa transação:
// ou entra inteiro, ou nada dele fica.

#include "vistorias/VistoriaCampoInterno.h"
#include "vistorias/Vistorias.h"

#include "api/ApiHttp.h"
#include "banco/ErroDoBanco.h"
#include "banco/PastaSegura.h"
#include "banco/Transacao.h"
#include "comum/json/OndrelJson.h"
#include "comuns/Arquivos.h"
#include "comuns/Fmt.h"
#include "usuarios/Usuarios.h"

#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <memory>

namespace VistoriaCampo {

namespace {

bool g_recebendo = false;

const char *const kSemSessao = "Esta vistoria não está aberta no celular.";

struct Entrada
{
    qint64 seq = 0; // 0: o número veio inválido (o lançamento é lido, mas não move a confirmação)
    QString id;
    QString tipo;
    QString sha256;
};

// Uma busca: vive do primeiro pedido até a conclusão
struct Corrida
{
    Sessao sessao;
    Recebido recebido;
    AoReceber fim;
    QList<Entrada> entradas;
    qsizetype indice = 0;
    qint64 maior = 0;
    bool mais = false;
};
using Ptr = std::shared_ptr<Corrida>;

// O que um lançamento aplicou, somado ao total só depois da confirmação da sua transação
struct Efeito
{
    int itens = 0;
    int comodosNovos = 0;
    int fotos = 0;
    int naoLidos = 0;
    bool cabecalho = false;
    QString falha; // vazio: gravou; senão a busca para com este texto
    // Os arquivos das fotos que entraram na vistoria neste lançamento: se a transação dele não chega ao fim,
    // as linhas voltam e eles saem (a próxima busca os faz de novo)
    QStringList arquivosNovos;
};

QString caminho(const Sessao &s) { return QStringLiteral("/v1/vistorias/campo/") + s.codigo; }

void terminar(const Ptr &c, bool ok, const QString &mensagem)
{
    g_recebendo = false;
    const AoReceber fim = std::move(c->fim);
    c->fim = nullptr;
    if (fim)
        fim(ok, c->recebido, mensagem);
}

void somar(Recebido &r, const Efeito &e)
{
    r.itens += e.itens;
    r.comodosNovos += e.comodosNovos;
    r.fotos += e.fotos;
    r.naoLidos += e.naoLidos;
    r.cabecalho = r.cabecalho || e.cabecalho;
}

QString falhaDoBanco(const QString &erro)
{
    QString texto = QStringLiteral("Não consegui gravar o que veio do celular.");
    if (!erro.trimmed().isEmpty())
        texto += QLatin1Char('\n') + erro.trimmed();
    return texto;
}

// Um id que o pacote deu (um número inteiro de 1 em diante); 0 para qualquer outra coisa, e também para o que
// passa dos ids das vistorias, que ainda são de 32 bits: o id cortado apontaria para outra linha
qint64 idDoPacote(const QJsonValue &v)
{
    const qint64 n = OndrelJson::naoNegativo(v).value_or(0);
    return n <= INT_MAX ? n : 0;
}

// Um id provisório do celular: texto não vazio que cabe na coluna
QString provisorio(const QJsonValue &v)
{
    if (!v.isString())
        return {};
    const QString t = v.toString();
    return t.isEmpty() || t.size() > 60 ? QString() : t;
}

// O lançamento que não se aplica (um cômodo ou item que não é desta vistoria, um id provisório vazio) conta como
// envio que não se leu: a confirmação só passa do que entrou ou foi contado, nunca de um envio sumido calado
void naoLido(Efeito &e, const QString &porque)
{
    qWarning().noquote() << "VistoriaCampo: um envio do celular não se aplica:" << porque;
    ++e.naoLidos;
}

// Se a linha existe; *e.falha quando a consulta não rodou (então não se sabe, e nada se cria no lugar)
bool existe(const QString &sql, qint64 id, qint64 dono, Efeito &e)
{
    QSqlQuery q;
    q.prepare(sql);
    q.addBindValue(id);
    q.addBindValue(dono);
    if (!q.exec()) {
        e.falha = falhaDoBanco(ErroDoBanco::texto(q.lastError()));
        return false;
    }
    return q.next();
}

bool comodoDaVistoria(qint64 idComodo, int idVistoria, Efeito &e)
{
    return existe(QStringLiteral("SELECT 1 FROM vistoria_comodos WHERE id = ? AND id_vistoria = ?"), idComodo, idVistoria, e);
}

// Os ids provisórios de cômodos e de itens ficam apartados pelo tipo: o celular pode dar "p1" aos dois. A linha
// de antes do tipo ('') vale para os dois, e quem a usa confere se o id ainda é do que procura.
const QString kComodo = QStringLiteral("comodo");
const QString kItem = QStringLiteral("item");

struct Mapa
{
    qint64 id = 0;
    bool doTipo = false; // false: a linha sem tipo de antes, que pode ser do outro
};

Mapa mapeado(const QString &codigo, const QString &tipo, const QString &prov, Efeito &e)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_real, tipo FROM vistoria_campo_ids WHERE codigo = ? AND provisorio = ? AND tipo IN (?, '') "
                             "ORDER BY tipo DESC LIMIT 1"));
    q.addBindValue(codigo);
    q.addBindValue(prov);
    q.addBindValue(tipo);
    if (!q.exec()) {
        e.falha = falhaDoBanco(ErroDoBanco::texto(q.lastError()));
        return {};
    }
    if (!q.next())
        return {};
    return {q.value(0).toLongLong(), !q.value(1).toString().isEmpty()};
}

bool mapear(const QString &codigo, const QString &tipo, const QString &prov, qint64 idReal, QString *erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO vistoria_campo_ids (codigo, tipo, provisorio, id_real) VALUES (?, ?, ?, ?)"));
    q.addBindValue(codigo);
    q.addBindValue(tipo);
    q.addBindValue(prov);
    q.addBindValue(idReal);
    if (q.exec())
        return true;
    *erro = ErroDoBanco::texto(q.lastError());
    return false;
}

// O cômodo do lançamento (criado quando o id é provisório e novo); 0 quando não há (contado como não lido) ou
// quando a gravação falhou (e.falha)
qint64 resolverComodo(const Corrida &c, const QJsonObject &o, Efeito &e)
{
    const QJsonValue v = o.value(QStringLiteral("id_comodo"));
    const int idVistoria = c.sessao.id_vistoria;
    if (v.isDouble()) {
        const qint64 id = idDoPacote(v);
        if (id > 0 && comodoDaVistoria(id, idVistoria, e))
            return id;
        if (e.falha.isEmpty())
            naoLido(e, QStringLiteral("o cômodo %1 não é desta vistoria").arg(OndrelJson::comoVeio(v)));
        return 0;
    }
    const QString prov = provisorio(v);
    if (prov.isEmpty()) {
        naoLido(e, QStringLiteral("sem o cômodo (%1)").arg(OndrelJson::comoVeio(v)));
        return 0;
    }
    const qint64 real = mapeado(c.sessao.codigo, kComodo, prov, e).id;
    if (!e.falha.isEmpty())
        return 0;
    if (real > 0 && comodoDaVistoria(real, idVistoria, e))
        return real;
    if (!e.falha.isEmpty())
        return 0;
    QString nome = o.value(QStringLiteral("comodo_nome")).toString().trimmed().left(60);
    if (nome.isEmpty())
        nome = QStringLiteral("Cômodo novo");
    QString erro;
    const qint64 novo = Vistorias::acrescentarComodo(idVistoria, nome, false, &erro);
    if (novo <= 0) {
        e.falha = falhaDoBanco(erro);
        return 0;
    }
    if (!mapear(c.sessao.codigo, kComodo, prov, novo, &erro)) {
        e.falha = falhaDoBanco(erro);
        return 0;
    }
    ++e.comodosNovos;
    return novo;
}

bool codigoDeEstado(const QString &codigo)
{
    for (const auto &[cod, nome] : Vistorias::estados())
        if (cod == codigo)
            return true;
    return false;
}

bool itemDoComodo(qint64 idItem, qint64 idComodo, Efeito &e)
{
    return existe(QStringLiteral("SELECT 1 FROM vistoria_itens WHERE id = ? AND id_comodo = ?"), idItem, idComodo, e);
}

void aplicarItem(const Corrida &c, const QJsonObject &o, Efeito &e)
{
    const qint64 idComodo = resolverComodo(c, o, e);
    if (idComodo <= 0)
        return;

    const QJsonValue vItem = o.value(QStringLiteral("id_item"));
    qint64 idItem = 0;
    if (vItem.isDouble()) {
        idItem = idDoPacote(vItem);
    } else if (const QString prov = provisorio(vItem); !prov.isEmpty()) {
        const Mapa mapa = mapeado(c.sessao.codigo, kItem, prov, e);
        if (!e.falha.isEmpty())
            return;
        idItem = mapa.id;
        // A linha sem tipo de antes que não é um item deste cômodo era a de um cômodo com o mesmo id provisório:
        // não é deste item, que ainda não tem o seu (o item apagado aqui tem, e não volta pelo celular)
        if (idItem > 0 && !mapa.doTipo && !itemDoComodo(idItem, idComodo, e)) {
            if (!e.falha.isEmpty())
                return;
            idItem = 0;
        }
        if (idItem <= 0) {
            QString nome = o.value(QStringLiteral("item_nome")).toString().trimmed().left(80);
            if (nome.isEmpty())
                nome = QStringLiteral("Item novo");
            QString erro;
            idItem = Vistorias::acrescentarItem(int(idComodo), nome, &erro);
            if (idItem <= 0) {
                e.falha = falhaDoBanco(erro);
                return;
            }
            if (!mapear(c.sessao.codigo, kItem, prov, idItem, &erro)) {
                e.falha = falhaDoBanco(erro);
                return;
            }
        }
    }
    if (idItem <= 0) {
        naoLido(e, QStringLiteral("sem o item (%1)").arg(OndrelJson::comoVeio(vItem)));
        return;
    }

    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT nome, estado, observacao, valor_reparo FROM vistoria_itens WHERE id = ? AND id_comodo = ?"));
    q.addBindValue(idItem);
    q.addBindValue(idComodo);
    if (!q.exec()) {
        e.falha = falhaDoBanco(ErroDoBanco::texto(q.lastError()));
        return;
    }
    if (!q.next()) {
        naoLido(e, QStringLiteral("o item %1 não é do cômodo %2").arg(idItem).arg(idComodo));
        return;
    }
    Vistorias::Item item;
    item.id = int(idItem);
    item.nome = q.value(0).toString();
    item.estado = q.value(1).toString();
    item.observacao = q.value(2).toString();
    item.valorReparo = q.value(3).toDouble();
    q.finish();

    if (o.contains(QStringLiteral("estado"))) {
        const QString estado = o.value(QStringLiteral("estado")).toString();
        if (codigoDeEstado(estado))
            item.estado = estado;
    }
    if (o.contains(QStringLiteral("observacao")))
        item.observacao = o.value(QStringLiteral("observacao")).toString().left(2000);
    if (o.contains(QStringLiteral("item_nome"))) {
        const QString nome = o.value(QStringLiteral("item_nome")).toString().trimmed().left(80);
        if (!nome.isEmpty())
            item.nome = nome;
    }
    QString erro;
    if (!Vistorias::salvarItem(item, &erro)) {
        e.falha = falhaDoBanco(erro);
        return;
    }
    ++e.itens;
}

void aplicarCabecalho(const Corrida &c, const QJsonObject &o, Efeito &e)
{
    Vistorias::Vistoria v = Vistorias::carregar(c.sessao.id_vistoria);
    if (v.id <= 0) {
        naoLido(e, QStringLiteral("a vistoria não está mais aqui"));
        return;
    }
    const struct
    {
        const char *chave;
        QString *campo;
    } campos[] = {
        {"leitura_agua", &v.leituraAgua}, {"leitura_luz", &v.leituraLuz}, {"leitura_gas", &v.leituraGas},
        {"chaves", &v.chaves},            {"observacoes", &v.observacoes},
    };
    for (const auto &campo : campos) {
        const QString chave = QString::fromLatin1(campo.chave);
        if (o.contains(chave))
            *campo.campo = o.value(chave).toString().left(2000);
    }
    QString erro;
    if (!Vistorias::salvarCabecalho(v, &erro)) {
        e.falha = falhaDoBanco(erro);
        return;
    }
    e.cabecalho = true;
}

// As duas metades de uma foto do celular: o arquivo e a descrição (o cômodo e o ponto)
bool registrarArquivo(const QString &codigo, const QString &arquivo, QString *erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO vistoria_campo_fotos (codigo, arquivo, tem_arquivo) VALUES (?, ?, 1) "
                             "ON CONFLICT(codigo, arquivo) DO UPDATE SET tem_arquivo = 1"));
    q.addBindValue(codigo);
    q.addBindValue(arquivo);
    if (q.exec())
        return true;
    *erro = ErroDoBanco::texto(q.lastError());
    return false;
}

bool registrarDescricao(const QString &codigo, const QString &arquivo, qint64 idComodo, const QString &fotoEntrada,
                        QString *erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO vistoria_campo_fotos (codigo, arquivo, id_comodo, foto_entrada) VALUES (?, ?, ?, ?) "
                             "ON CONFLICT(codigo, arquivo) DO UPDATE SET id_comodo = excluded.id_comodo, "
                             "foto_entrada = excluded.foto_entrada"));
    q.addBindValue(codigo);
    q.addBindValue(arquivo);
    q.addBindValue(idComodo);
    q.addBindValue(fotoEntrada);
    if (q.exec())
        return true;
    *erro = ErroDoBanco::texto(q.lastError());
    return false;
}

// Importa a foto quando as duas metades chegaram; o arquivo de espera sai depois de gravado. Só a foto
// que não se lê (ou que não tem mais onde entrar) conta como envio perdido: a gravação que falhou para a
// busca com o arquivo de espera e o lançamento guardados, e a próxima busca tenta de novo
void importarFoto(const Corrida &c, const QString &arquivo, Efeito &e, QStringList &apagarDepois)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_comodo, tem_arquivo, foto_entrada FROM vistoria_campo_fotos "
                             "WHERE codigo = ? AND arquivo = ?"));
    q.addBindValue(c.sessao.codigo);
    q.addBindValue(arquivo);
    if (!q.exec()) {
        e.falha = falhaDoBanco(ErroDoBanco::texto(q.lastError()));
        return;
    }
    if (!q.next())
        return;
    const qint64 idComodo = q.value(0).toLongLong();
    const bool temArquivo = q.value(1).toInt() == 1;
    const QString fotoEntrada = q.value(2).toString();
    q.finish();
    if (idComodo <= 0 || !temArquivo)
        return;

    const int idVistoria = c.sessao.id_vistoria;
    const QString espera = Interno::arquivoDoCelular(idVistoria, arquivo);
    QString erro;
    Vistorias::FalhaDaFoto falha = Vistorias::FalhaDaFoto::Nenhuma;
    const QString idFoto = Vistorias::acrescentarFoto(idVistoria, int(idComodo), espera, &erro, &falha);
    if (!idFoto.isEmpty()) {
        ++e.fotos;
        // A linha é nova (a repetida não volta id): os arquivos com este id são só dela
        e.arquivosNovos << Vistorias::arquivoFoto(idVistoria, idFoto, true) << Vistorias::arquivoFoto(idVistoria, idFoto, false);
        if (!fotoEntrada.isEmpty() && !Vistorias::ligarFotoAoPonto(idVistoria, idFoto, fotoEntrada, &erro)) {
            e.falha = falhaDoBanco(erro);
            return;
        }
    } else if (falha == Vistorias::FalhaDaFoto::Gravacao) {
        e.falha = falhaDoBanco(erro);
        return;
    } else if (falha != Vistorias::FalhaDaFoto::Repetida) {
        // Não é imagem que o modelo aceite: conta como envio que não se leu, para o usuário saber
        qWarning().noquote() << "VistoriaCampo: foto do celular não entrou:" << erro;
        ++e.naoLidos;
    }
    QSqlQuery d;
    d.prepare(QStringLiteral("DELETE FROM vistoria_campo_fotos WHERE codigo = ? AND arquivo = ?"));
    d.addBindValue(c.sessao.codigo);
    d.addBindValue(arquivo);
    if (!d.exec()) {
        e.falha = falhaDoBanco(ErroDoBanco::texto(d.lastError()));
        return;
    }
    apagarDepois << espera;
}

void aplicarDescricaoDeFoto(const Corrida &c, const QJsonObject &o, Efeito &e, QStringList &apagarDepois)
{
    const QJsonValue vArquivo = o.value(QStringLiteral("arquivo"));
    const QString arquivo = vArquivo.isString() ? vArquivo.toString() : QString();
    // O nome vira caminho de arquivo: o que não é um id do servidor não se lê
    if (!Interno::idAceitavel(arquivo)) {
        naoLido(e, QStringLiteral("a foto com o arquivo %1").arg(OndrelJson::comoVeio(vArquivo)));
        return;
    }
    const qint64 idComodo = resolverComodo(c, o, e);
    if (idComodo <= 0)
        return;
    static const QRegularExpression hex16(QStringLiteral("^[0-9a-f]{16}\\z"));
    QString fotoEntrada = o.value(QStringLiteral("foto_entrada")).toString();
    if (!hex16.match(fotoEntrada).hasMatch())
        fotoEntrada.clear();
    QString erro;
    if (!registrarDescricao(c.sessao.codigo, arquivo, idComodo, fotoEntrada, &erro)) {
        e.falha = falhaDoBanco(erro);
        return;
    }
    importarFoto(c, arquivo, e, apagarDepois);
}

// Grava o efeito de um lançamento numa transação; falso quando a busca deve parar (*mensagem)
bool aplicar(const Ptr &c, const std::function<void(Efeito &, QStringList &)> &passo, QString *mensagem)
{
    Efeito e;
    QStringList apagarDepois;
    {
        Transacao t;
        if (!t.ok()) {
            *mensagem = falhaDoBanco(t.erro());
            return false;
        }
        passo(e, apagarDepois);
        auto desistir = [&](const QString &texto) {
            *mensagem = texto;
            for (const QString &arquivo : std::as_const(e.arquivosNovos))
                QFile::remove(arquivo);
            return false; // a guarda desfaz tudo o que este lançamento gravou
        };
        if (!e.falha.isEmpty())
            return desistir(e.falha);
        if (!t.confirmar())
            return desistir(falhaDoBanco(t.erro()));
    }
    for (const QString &arquivo : apagarDepois)
        QFile::remove(arquivo);
    somar(c->recebido, e);
    return true;
}

// Um envelope baixado (status 200); falso quando a busca para (*mensagem)
bool lerEntrada(const Ptr &c, const Entrada &entrada, const QByteArray &bytes, QString *mensagem)
{
    const Sessao &s = c->sessao;
    // O corpo que não é o que o servidor listou (um pedaço, outro arquivo) é como uma resposta que não veio: a
    // busca para sem confirmar, e a próxima pede de novo. Só o que chegou inteiro e como listado, e não abre,
    // conta como não lido
    if (!entrada.sha256.isEmpty() && entrada.sha256.compare(Interno::sha256Hex(bytes), Qt::CaseInsensitive) != 0) {
        qWarning().noquote() << QStringLiteral("VistoriaCampo: um arquivo do celular chegou diferente do listado (seq %1)").arg(entrada.seq);
        *mensagem = QStringLiteral("Um envio do celular chegou diferente do que o servidor listou (um pedaço, ou outro "
                                   "arquivo). Nada desta busca foi confirmado ao servidor: tente de novo.");
        return false;
    }
    bool aberto = false;
    const QByteArray claro = decifrar(s.chave, aad(s.codigo, entrada.id), bytes, &aberto);
    if (!aberto) {
        qWarning().noquote() << QStringLiteral("VistoriaCampo: um arquivo do celular não decifrou (seq %1)").arg(entrada.seq);
        ++c->recebido.naoLidos;
        return true;
    }

    if (entrada.tipo == QLatin1String("foto")) {
        const QString arquivo = Interno::arquivoDoCelular(s.id_vistoria, entrada.id);
        PastaSegura::criar(Vistorias::pastaDasFotos(s.id_vistoria));
        if (!Arquivos::gravarInteiro(arquivo, claro)) {
            *mensagem = QStringLiteral("Não consegui gravar a foto do celular em ") + QDir::toNativeSeparators(arquivo);
            return false;
        }
        return aplicar(
            c,
            [&](Efeito &e, QStringList &apagarDepois) {
                QString erro;
                if (!registrarArquivo(s.codigo, entrada.id, &erro)) {
                    e.falha = falhaDoBanco(erro);
                    return;
                }
                importarFoto(*c, entrada.id, e, apagarDepois);
            },
            mensagem);
    }

    const QJsonDocument doc = QJsonDocument::fromJson(claro);
    const QJsonObject o = doc.isObject() ? doc.object() : QJsonObject();
    if (o.isEmpty()) {
        qWarning().noquote() << QStringLiteral("VistoriaCampo: um envio do celular não é um lançamento (seq %1)").arg(entrada.seq);
        ++c->recebido.naoLidos;
        return true;
    }
    const QString tipo = o.value(QStringLiteral("tipo")).toString();
    if (tipo == QLatin1String("comodo"))
        return aplicar(c, [&](Efeito &e, QStringList &) { resolverComodo(*c, o, e); }, mensagem);
    if (tipo == QLatin1String("item"))
        return aplicar(c, [&](Efeito &e, QStringList &) { aplicarItem(*c, o, e); }, mensagem);
    if (tipo == QLatin1String("vistoria"))
        return aplicar(c, [&](Efeito &e, QStringList &) { aplicarCabecalho(*c, o, e); }, mensagem);
    if (tipo == QLatin1String("foto"))
        return aplicar(
            c, [&](Efeito &e, QStringList &apagarDepois) { aplicarDescricaoDeFoto(*c, o, e, apagarDepois); }, mensagem);
    return true; // um tipo que esta versão não conhece (de uma página mais nova do celular) passa sem contar
}

void receberPagina(const Ptr &c);

void confirmar(const Ptr &c)
{
    const qint64 ate = c->maior;
    const QByteArray corpo =
        QJsonDocument(QJsonObject{{QStringLiteral("ate_seq"), QJsonValue(ate)}}).toJson(QJsonDocument::Compact);
    ApiHttp::requisitarBruto(
        Interno::rede(), "POST", caminho(c->sessao) + QStringLiteral("/confirmar"), corpo,
        {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}},
        [c, ate](int status, const QByteArray &, const QJsonObject &resposta, const QString &erroRede) {
            // Aplicado está: o número anda aqui mesmo que o servidor não tenha confirmado
            QSqlQuery q;
            q.prepare(QStringLiteral("UPDATE vistoria_campo SET ultima_seq = ? WHERE id_vistoria = ?"));
            q.addBindValue(ate);
            q.addBindValue(c->sessao.id_vistoria);
            if (!q.exec())
                qWarning().noquote() << "VistoriaCampo: o número do último lançamento não foi gravado:"
                                     << ErroDoBanco::texto(q.lastError());
            c->sessao.ultima_seq = ate;
            if (status == 200 && c->mais) {
                receberPagina(c);
                return;
            }
            if (status == 200) {
                terminar(c, true, QString());
                return;
            }
            terminar(c, false, Interno::textoDoErroDoCelular(status, resposta, erroRede));
        },
        Interno::kPrazoMs);
}

void processar(const Ptr &c)
{
    // Os envios com id que não serve para caminho não se pedem: contam como não lidos
    while (c->indice < c->entradas.size() && !Interno::idAceitavel(c->entradas.at(c->indice).id)) {
        const Entrada &e = c->entradas.at(c->indice);
        qWarning().noquote() << QStringLiteral("VistoriaCampo: um envio do celular com id inválido (seq %1)").arg(e.seq);
        ++c->recebido.naoLidos;
        c->maior = std::max(c->maior, e.seq);
        ++c->indice;
    }
    if (c->indice >= c->entradas.size()) {
        if (c->maior > c->sessao.ultima_seq)
            confirmar(c);
        else
            terminar(c, true, QString());
        return;
    }
    const Entrada entrada = c->entradas.at(c->indice);
    // Um envio é um lançamento ou uma foto: o que passa do tamanho de uma foto é recusado enquanto chega
    ApiHttp::requisitarBruto(
        Interno::rede(), "GET", caminho(c->sessao) + QStringLiteral("/arquivos/") + entrada.id, QByteArray(), {},
        [c, entrada](int status, const QByteArray &bytes, const QJsonObject &resposta, const QString &erroRede) {
            if (status == 200) {
                QString mensagem;
                if (!lerEntrada(c, entrada, bytes, &mensagem)) {
                    terminar(c, false, mensagem);
                    return;
                }
            } else if (status == 404 || status == 410) {
                // O servidor não tem mais este envio: conta e segue (confirmado com os outros)
                ++c->recebido.naoLidos;
            } else {
                // Sem resposta, token recusado, limite de pedidos, erro do servidor: para sem
                // confirmar nada desta página, e a próxima busca pede de novo
                terminar(c, false, Interno::textoDoErroDoCelular(status, resposta, erroRede));
                return;
            }
            c->maior = std::max(c->maior, entrada.seq);
            ++c->indice;
            processar(c);
        },
        Interno::kPrazoMs, ApiHttp::Tamanho::Foto);
}

void receberPagina(const Ptr &c)
{
    const QString pedido = caminho(c->sessao)
                           + QStringLiteral("/lancamentos?depois=%1&limite=%2").arg(c->sessao.ultima_seq).arg(Interno::kPaginaLimite);
    ApiHttp::requisitarBruto(
        Interno::rede(), "GET", pedido, QByteArray(), {},
        [c](int status, const QByteArray &, const QJsonObject &resposta, const QString &erroRede) {
            if (status != 200) {
                if (status == 404)
                    Interno::esquecerSessao(c->sessao.codigo, c->sessao.id_vistoria);
                terminar(c, false, Interno::textoDoErroDoCelular(status, resposta, erroRede));
                return;
            }
            const QJsonValue lista = resposta.value(QStringLiteral("lancamentos"));
            if (!lista.isArray()) {
                terminar(c, false,
                         QStringLiteral("O servidor respondeu sem a lista do que veio do celular. Tente de novo."));
                return;
            }
            QList<Entrada> entradas;
            for (const QJsonValue &v : lista.toArray()) {
                // O que nem é um objeto não descreve envio nenhum (não tem id para pedir nem número)
                if (!v.isObject()) {
                    qWarning().noquote() << "VistoriaCampo: um item da lista do celular não é um envio";
                    continue;
                }
                const QJsonObject o = v.toObject();
                Entrada e;
                QString motivo;
                const std::optional<qint64> seq = OndrelJson::inteiro(o.value(QStringLiteral("seq")), OndrelJson::Texto::Recusa, &motivo);
                if (seq && *seq >= 1)
                    e.seq = *seq;
                else
                    qWarning().noquote() << "VistoriaCampo: um envio do celular sem número válido (seq"
                                         << (seq ? OndrelJson::comoVeio(o.value(QStringLiteral("seq"))) : motivo) << ")";
                e.id = o.value(QStringLiteral("id")).toString();
                e.tipo = o.value(QStringLiteral("tipo")).toString();
                e.sha256 = o.value(QStringLiteral("sha256")).toString();
                entradas.append(e);
            }
            std::stable_sort(entradas.begin(), entradas.end(),
                             [](const Entrada &a, const Entrada &b) { return a.seq < b.seq; });
            // O que já foi confirmado não se reaplica por cima do que veio depois (um servidor que ignora
            // "depois"); todo o resto se lê, também o número repetido e o que veio sem número válido: a
            // confirmação vai até o maior número de um lançamento lido, e nunca passa de um que não se viu
            c->entradas.clear();
            QSet<QString> ids;
            for (const Entrada &e : std::as_const(entradas)) {
                if (e.seq > 0 && e.seq <= c->sessao.ultima_seq)
                    continue;
                if (!e.id.isEmpty() && ids.contains(e.id))
                    continue; // o mesmo envio duas vezes na página: um pedido só
                ids.insert(e.id);
                c->entradas.append(e);
            }
            c->mais = resposta.value(QStringLiteral("mais")).toBool(false);
            c->indice = 0;
            c->maior = c->sessao.ultima_seq;
            processar(c);
        },
        Interno::kPrazoMs);
}

} // namespace

bool recebendo() { return g_recebendo; }

void receber(int idVistoria, AoReceber fim)
{
    QString recusa;
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 2, &recusa)) {
        fim(false, Recebido(), recusa);
        return;
    }
    const Sessao s = sessaoDa(idVistoria);
    if (!s.existe) {
        fim(false, Recebido(), QString::fromUtf8(kSemSessao));
        return;
    }
    if (g_recebendo) {
        fim(false, Recebido(), QStringLiteral("Já estou buscando o que veio do celular. Espere um pouco."));
        return;
    }
    if (!s.chaveAbre()) {
        // Sem a chave nada abre: contar tudo como não lido e confirmar perderia o trabalho todo
        fim(false, Recebido(), Interno::textoDaChaveQueNaoAbre());
        return;
    }
    g_recebendo = true;
    auto c = std::make_shared<Corrida>();
    c->sessao = s;
    c->fim = std::move(fim);
    receberPagina(c);
}

QString Recebido::texto() const
{
    QStringList partes;
    if (itens > 0)
        partes << (itens == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 itens").arg(Fmt::inteiro(itens)));
    if (fotos > 0)
        partes << (fotos == 1 ? QStringLiteral("1 foto") : QStringLiteral("%1 fotos").arg(Fmt::inteiro(fotos)));
    if (comodosNovos > 0)
        partes << (comodosNovos == 1 ? QStringLiteral("1 cômodo novo")
                                     : QStringLiteral("%1 cômodos novos").arg(Fmt::inteiro(comodosNovos)));
    if (cabecalho)
        partes << QStringLiteral("leituras/chaves/observações");
    QString t = partes.isEmpty() ? QStringLiteral("Nada novo do celular.")
                                 : QStringLiteral("Chegaram do celular: ") + partes.join(QStringLiteral(", "))
                                       + QLatin1Char('.');
    if (naoLidos > 0)
        t += QStringLiteral(" %1 envio(s) não puderam ser lidos.").arg(Fmt::inteiro(naoLidos));
    return t;
}

} // namespace VistoriaCampo
