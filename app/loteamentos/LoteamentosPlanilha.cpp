#include "loteamentos/Loteamentos.h"
#include "loteamentos/LotesNoBanco.h"

#include "banco/ConexaoPropria.h"
#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "comuns/Fmt.h"
#include "comuns/TrabalhoDeFundo.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <vector>

// A planilha de lotes: cada linha lida como foi escrita (as colunas separadas antes de as aspas saírem, cada
// número inteiro e de um jeito só) e todas gravadas numa transação, com os comandos preparados uma vez e os
// lotes do loteamento lidos uma vez. Na linha da janela (importarCsv) ou numa conexão própria, fora dela
// (importarCsvAoFundo).

namespace {

// --- Os números ---

// As colunas de números, na ordem: área, declividade, frente, fundos e o valor em reais
enum Coluna { Area, Declividade, Frente, Fundos, Valor };

// Como a linha diz cada uma (o artigo, o verbo e o adjetivo concordam com o nome)
struct NomeDoNumero
{
    const char *nome;
    const char *e;
    const char *pode;
    const char *negativo;
};
const NomeDoNumero nomesDosNumeros[] = {{"a área", "é", "pode", "negativa"},
                                        {"a declividade", "é", "pode", "negativa"},
                                        {"a frente", "é", "pode", "negativa"},
                                        {"os fundos", "são", "podem", "negativos"},
                                        {"o valor", "é", "pode", "negativo"}};

// Um número da planilha como foi escrito: vazio, um número de um jeito só, ou o que impede lê-lo
struct NumeroDaPlanilha
{
    enum Tipo { Vazio, Numero, NaoNumero, Negativo, DuasLeituras, Centavos };
    Tipo tipo = Vazio;
    double valor = 0;
    QString comoMilhar;  // as duas leituras do que se lê de dois jeitos: "1250" e "1,25"
    QString comoDecimal;
};

// O número com a vírgula nos decimais e sem os zeros do fim ("1" e "250" dão "1,25"; "120" e "000", "120")
QString comVirgula(const QString &inteiro, QString decimais)
{
    while (decimais.endsWith(QLatin1Char('0')))
        decimais.chop(1);
    return decimais.isEmpty() ? inteiro : inteiro + QLatin1Char(',') + decimais;
}

// A célula de um número como o tarvelo lê: o número em forma brasileira (a vírgula nos decimais, o ponto entre
// grupos de três dígitos) ou com o ponto decimal ("12.5"), com o sinal e a unidade da coluna ("R$" antes do
// valor; "m²" ou "m2" depois da área; "%" depois da declividade; "m" depois da frente e dos fundos). Qualquer
// outra coisa na célula ("12x30", "12 a 15", "1e5", "360 m2" na frente) não é número: nada é tirado dela para
// sobrar dígitos. O que se lê de dois jeitos é dito, nunca adivinhado: "1.250" na área (mil duzentos e
// cinquenta ou um vírgula vinte e cinco), "120,000" no valor (cento e vinte mil numa planilha em inglês, ou
// cento e vinte reais com três decimais) e "1,250.75" em qualquer coluna (em inglês, ou como a vírgula manda).
// Os pontos entre grupos de três são de milhar no valor e sempre que há mais de um (1.250.000).
NumeroDaPlanilha numeroDaPlanilha(const QString &celula, Coluna coluna)
{
    NumeroDaPlanilha n;
    // O formato de moeda e de área das planilhas em português põe o espaço inseparável entre o número e a unidade
    // ("R$ 90.000,00", "360 m²"): vale como o espaço comum
    QString t = QString(celula).replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' ')).trimmed();
    if (t.isEmpty())
        return n;
    n.tipo = NumeroDaPlanilha::NaoNumero;
    bool negativo = false;
    auto tirarSinal = [&]() {
        if (t.startsWith(QLatin1Char('-'))) {
            negativo = true;
            t = t.mid(1).trimmed();
        }
    };
    static const QRegularExpression reais(QStringLiteral("^R\\$\\s*"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression metroQuadrado(QStringLiteral("\\s*m[²2]\\z"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression metro(QStringLiteral("\\s*m\\z"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression porcento(QStringLiteral("\\s*%\\z"));
    tirarSinal();
    switch (coluna) {
    case Valor:
        t.remove(reais);
        break;
    case Area:
        t.remove(metroQuadrado);
        break;
    case Declividade:
        t.remove(porcento);
        break;
    case Frente:
    case Fundos:
        t.remove(metro);
        break;
    }
    if (!negativo)
        tirarSinal();

    static const QRegularExpression inteiro(QStringLiteral("^[0-9]+\\z"));
    static const QRegularExpression decimalVirgula(QStringLiteral("^([0-9]+),([0-9]+)\\z"));
    static const QRegularExpression milharEDecimal(QStringLiteral("^([0-9]{1,3}(?:\\.[0-9]{3})+),([0-9]+)\\z"));
    static const QRegularExpression milhar(QStringLiteral("^[0-9]{1,3}(?:\\.[0-9]{3})+\\z"));
    static const QRegularExpression decimalPonto(QStringLiteral("^([0-9]+)\\.([0-9]+)\\z"));
    static const QRegularExpression milharEmIngles(QStringLiteral("^[0-9]{1,3},[0-9]{3}\\z"));
    static const QRegularExpression ingles(QStringLiteral("^([0-9]{1,3}),([0-9]{3})\\.([0-9]+)\\z"));

    QString parteInteira, decimais;
    QRegularExpressionMatch m;
    auto duasLeituras = [&](const QString &comoMilhar, const QString &comoDecimal) {
        n.tipo = NumeroDaPlanilha::DuasLeituras;
        n.comoMilhar = comoMilhar;
        n.comoDecimal = comoDecimal;
    };
    if (inteiro.match(t).hasMatch()) {
        parteInteira = t;
    } else if (milhar.match(t).hasMatch()) {
        if (coluna != Valor && t.count(QLatin1Char('.')) == 1)
            duasLeituras(QString(t).remove(QLatin1Char('.')), comVirgula(t.section(QLatin1Char('.'), 0, 0), t.section(QLatin1Char('.'), 1)));
        else
            parteInteira = QString(t).remove(QLatin1Char('.'));
    } else if ((m = decimalPonto.match(t)).hasMatch()) {
        parteInteira = m.captured(1);
        decimais = m.captured(2);
    } else if ((m = decimalVirgula.match(t)).hasMatch()) {
        if (coluna == Valor && milharEmIngles.match(t).hasMatch())
            duasLeituras(QString(t).remove(QLatin1Char(',')), comVirgula(m.captured(1), m.captured(2)));
        parteInteira = m.captured(1);
        decimais = m.captured(2);
    } else if ((m = milharEDecimal.match(t)).hasMatch()) {
        parteInteira = m.captured(1).remove(QLatin1Char('.'));
        decimais = m.captured(2);
    } else if ((m = ingles.match(t)).hasMatch()) {
        duasLeituras(comVirgula(m.captured(1) + m.captured(2), m.captured(3)), comVirgula(m.captured(1), m.captured(2) + m.captured(3)));
    } else {
        return n;
    }
    const bool zero = std::all_of(t.cbegin(), t.cend(), [](QChar c) { return !(c >= QLatin1Char('1') && c <= QLatin1Char('9')); });
    if (negativo && !zero) {
        n.tipo = NumeroDaPlanilha::Negativo;
        return n;
    }
    if (n.tipo == NumeroDaPlanilha::DuasLeituras)
        return n;
    while (decimais.endsWith(QLatin1Char('0')))
        decimais.chop(1);
    if (coluna == Valor && decimais.size() > 2) {
        n.tipo = NumeroDaPlanilha::Centavos;
        return n;
    }
    bool ok = false;
    const double v = (decimais.isEmpty() ? parteInteira : parteInteira + QLatin1Char('.') + decimais).toDouble(&ok);
    // Só dígitos chegam aqui: o que não cabe num double é grande demais para a ficha, e a linha diz isso
    n.valor = ok && std::isfinite(v) ? v : std::numeric_limits<double>::max();
    n.tipo = NumeroDaPlanilha::Numero;
    return n;
}

// O problema do número na linha; vazio quando ele se lê (ou não foi escrito)
QString problemaDoNumero(const NumeroDaPlanilha &n, Coluna coluna, const QString &celula)
{
    const NomeDoNumero &nome = nomesDosNumeros[coluna];
    switch (n.tipo) {
    case NumeroDaPlanilha::Vazio:
    case NumeroDaPlanilha::Numero:
        return QString();
    case NumeroDaPlanilha::DuasLeituras:
        return QStringLiteral("%1 \"%2\" %3 ser %4 ou %5; escreva um dos dois (a vírgula separa os decimais)")
            .arg(QString::fromUtf8(nome.nome), celula, QString::fromUtf8(nome.pode), n.comoMilhar, n.comoDecimal);
    case NumeroDaPlanilha::Centavos:
        return QStringLiteral("%1 \"%2\" tem mais de dois decimais (os centavos)").arg(QString::fromUtf8(nome.nome), celula);
    case NumeroDaPlanilha::Negativo:
        return QStringLiteral("%1 \"%2\" não %3 ser %4").arg(QString::fromUtf8(nome.nome), celula, QString::fromUtf8(nome.pode),
                                                           QString::fromUtf8(nome.negativo));
    case NumeroDaPlanilha::NaoNumero:
        break;
    }
    return QStringLiteral("%1 \"%2\" não %3 um número").arg(QString::fromUtf8(nome.nome), celula, QString::fromUtf8(nome.e));
}

// O que passa do que a ficha do lote guarda (área, declividade, frente, fundos, valor): o problema da linha,
// vazio quando cabe
QString foraDaFicha(double area, double declividade, double frente, double fundos, double valor)
{
    if (area > Loteamentos::maiorArea)
        return QStringLiteral("a área passa do máximo (9.999.999 m²)");
    if (declividade > Loteamentos::maiorDeclividade)
        return QStringLiteral("a declividade passa do máximo (1.000%)");
    if (frente > Loteamentos::maiorMedida)
        return QStringLiteral("a frente passa do máximo (99.999 m)");
    if (fundos > Loteamentos::maiorMedida)
        return QStringLiteral("os fundos passam do máximo (99.999 m)");
    if (valor > Loteamentos::maiorValor)
        return QStringLiteral("o valor passa do máximo (R$ 999.999.999,99)");
    return QString();
}

// --- As linhas e o cabeçalho ---

// O separador da linha: ";" quando ela tem um, senão a tabulação, senão a vírgula; os de dentro das aspas não contam
QChar separadorDa(QStringView linha)
{
    bool aspas = false, tab = false;
    for (const QChar c : linha) {
        if (c == QLatin1Char('"'))
            aspas = !aspas;
        else if (aspas)
            continue;
        else if (c == QLatin1Char(';'))
            return c;
        else if (c == QLatin1Char('\t'))
            tab = true;
    }
    return tab ? QLatin1Char('\t') : QLatin1Char(',');
}

// As células da linha, separadas antes de as aspas saírem: o separador dentro das aspas é do texto
// ("360,5" numa planilha de vírgulas é um número só); cada célula sem os espaços das pontas e sem as aspas
QStringList celulasDa(QStringView linha, QChar separador)
{
    QStringList celulas;
    QString atual;
    bool aspas = false;
    for (const QChar c : linha) {
        if (c == QLatin1Char('"')) {
            aspas = !aspas;
        } else if (c == separador && !aspas) {
            celulas << atual.trimmed();
            atual.clear();
        } else {
            atual += c;
        }
    }
    celulas << atual.trimmed();
    return celulas;
}

// A primeira palavra do nome de uma coluna, sem acentos e em minúsculas ("Área (m²)" dá "area")
QString palavraDoCabecalho(const QString &celula)
{
    QString sem;
    for (const QChar c : celula.normalized(QString::NormalizationForm_KD))
        if (c.unicode() < 128)
            sem += c.toLower();
    static const QRegularExpression palavra(QStringLiteral("[a-z]+"));
    const QRegularExpressionMatch m = palavra.match(sem);
    return m.hasMatch() ? m.captured() : QString();
}

// Os nomes que cada coluna da planilha aceita no cabeçalho (a palavra inteira, ou o começo dela nos de 4
// letras ou mais: "Quadras", "Declividade (%)", "Decliv.")
struct ColunaDaPlanilha
{
    const char *nome; // como a mensagem diz
    std::initializer_list<const char *> aceitos;
};

const ColunaDaPlanilha colunasEsperadas[] = {
    {"Quadra", {"quadra", "qd", "qda"}},
    {"Lote", {"lote", "lt", "numero", "num", "nr", "no", "n"}},
    {"Área (m²)", {"area"}},
    {"Declividade (%)", {"declividade", "decliv", "inclinacao"}},
    {"Frente (m)", {"frente", "testada"}},
    {"Fundos (m)", {"fundos", "fundo"}},
    {"Valor (R$)", {"valor", "preco"}},
};

bool nomeDaColuna(const ColunaDaPlanilha &coluna, const QString &palavra)
{
    for (const char *aceito : coluna.aceitos) {
        const QLatin1String a(aceito);
        if (palavra == a || (a.size() >= 4 && palavra.startsWith(a)))
            return true;
    }
    return false;
}

bool temDigito(const QString &texto)
{
    return std::any_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.isDigit(); });
}

// A primeira linha é o cabeçalho só quando se lê como um: a quadra e o lote sem número nenhum, e ou os dois com
// os nomes das colunas ("Qd.;Nº"), ou a área escrita com palavras ("Área (m²)", "Area"). O primeiro lote com a
// área em branco ou errada ("A;1;;") é um lote, e a linha dele diz o que falta
bool lidaComoCabecalho(const QStringList &celulas, const NumeroDaPlanilha &area)
{
    if (temDigito(celulas.at(0)) || temDigito(celulas.at(1)))
        return false;
    if (nomeDaColuna(colunasEsperadas[0], palavraDoCabecalho(celulas.at(0)))
        && nomeDaColuna(colunasEsperadas[1], palavraDoCabecalho(celulas.at(1))))
        return true;
    if (area.tipo != NumeroDaPlanilha::NaoNumero)
        return false;
    return std::any_of(celulas.cbegin(), celulas.cbegin() + 3, [](const QString &c) { return palavraDoCabecalho(c).size() >= 2; });
}

// O cabeçalho que não casa com as colunas lidas pela posição: o texto da recusa; vazio quando casa (uma
// coluna sem nome não contradiz nada; as depois da sétima não são lidas)
QString cabecalhoErrado(const QStringList &celulas)
{
    const qsizetype n = std::min<qsizetype>(celulas.size(), std::size(colunasEsperadas));
    for (qsizetype i = 0; i < n; ++i) {
        if (celulas.at(i).isEmpty() || nomeDaColuna(colunasEsperadas[i], palavraDoCabecalho(celulas.at(i))))
            continue;
        return QStringLiteral("A primeira linha da planilha não tem as colunas na ordem que o tarvelo lê: a coluna %1 é \"%2\", e ali "
                              "vem %3.\n\nAs colunas, nesta ordem: %4. As quatro últimas podem ficar vazias ou faltar. Arrume a "
                              "planilha e importe de novo: nada foi gravado.")
            .arg(i + 1)
            .arg(celulas.at(i), QString::fromUtf8(colunasEsperadas[i].nome), Loteamentos::colunasDaPlanilha());
    }
    return QString();
}

// Uma linha da planilha lida: o lote que ela traz (as formas canônicas e os números escritos) ou o seu problema
struct LinhaLida
{
    int numero = 0;
    QString problema;
    QString quadra;
    QString lote;
    double area = 0;
    double declividade = -1; // -1: não escrita (fica a do lote)
    double frente = 0;       // 0: não escrita (fica a do lote)
    double fundos = 0;
    double valor = 0;
};

// As linhas de lote da planilha, cada uma com o seu número (cada pedaço entre as quebras conta, também o
// comentário); o cabeçalho e os comentários ficam de fora. Falso com a recusa da planilha inteira (o
// cabeçalho com as colunas fora da ordem)
bool lerPlanilha(const QString &texto, std::vector<LinhaLida> *linhas, QString *recusa)
{
    static const QRegularExpression quebras(QStringLiteral("[\r\n]+"));
    QString corpo = texto;
    if (corpo.startsWith(QChar(0xFEFF)))
        corpo.remove(0, 1);
    const QStringList pedacos = corpo.split(quebras, Qt::SkipEmptyParts);
    linhas->reserve(size_t(pedacos.size()));
    bool cabecalhoPossivel = true; // a primeira linha que não é comentário pode ser o cabeçalho
    for (int i = 0; i < pedacos.size(); ++i) {
        const QString linha = pedacos.at(i).trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char('#')))
            continue;
        const bool podeSerCabecalho = std::exchange(cabecalhoPossivel, false);
        LinhaLida l;
        l.numero = i + 1;
        auto problema = [&](const QString &qual) {
            l.problema = QStringLiteral("linha %1: %2").arg(l.numero).arg(qual);
            linhas->push_back(l);
        };
        const QStringList celulas = celulasDa(linha, separadorDa(linha));
        if (celulas.size() < 3) {
            problema(QStringLiteral("faltam colunas"));
            continue;
        }
        NumeroDaPlanilha numeros[5];
        for (int c = Area; c <= Valor; ++c)
            if (2 + c < celulas.size())
                numeros[c] = numeroDaPlanilha(celulas.at(2 + c), Coluna(c));
        if (podeSerCabecalho && lidaComoCabecalho(celulas, numeros[Area])) {
            // O cabeçalho diz o que cada coluna é: as colunas vão pela posição, então um cabeçalho em outra
            // ordem ("Valor" onde vai a declividade) gravaria um número no lugar errado; recusado inteiro
            *recusa = cabecalhoErrado(celulas);
            if (!recusa->isEmpty())
                return false;
            continue;
        }
        if (numeros[Area].tipo == NumeroDaPlanilha::DuasLeituras) {
            problema(problemaDoNumero(numeros[Area], Area, celulas.at(2)));
            continue;
        }
        if (numeros[Area].tipo != NumeroDaPlanilha::Numero || !(numeros[Area].valor > 0)) {
            problema(QStringLiteral("a área não é um número"));
            continue;
        }
        QString doNumero;
        for (int c = Declividade; c <= Valor && doNumero.isEmpty(); ++c)
            if (2 + c < celulas.size())
                doNumero = problemaDoNumero(numeros[c], Coluna(c), celulas.at(2 + c));
        if (!doNumero.isEmpty()) {
            problema(doNumero);
            continue;
        }
        l.quadra = Loteamentos::normalizarQuadra(celulas.at(0));
        l.lote = Loteamentos::normalizarLote(celulas.at(1));
        if (l.quadra.isEmpty() || l.lote.isEmpty()) {
            problema(QStringLiteral("falta a quadra ou o lote"));
            continue;
        }
        auto lido = [&](int c) { return numeros[c].tipo == NumeroDaPlanilha::Numero ? numeros[c].valor : -1; };
        l.area = numeros[Area].valor;
        l.declividade = lido(Declividade);
        l.frente = std::max(0.0, lido(Frente));
        l.fundos = std::max(0.0, lido(Fundos));
        l.valor = std::max(0.0, lido(Valor));
        // Um número maior que o que a ficha do lote mostra e grava não entra: a ficha o cortaria calada
        const QString passou = foraDaFicha(l.area, l.declividade, l.frente, l.fundos, l.valor);
        if (!passou.isEmpty()) {
            problema(passou);
            continue;
        }
        linhas->push_back(l);
    }
    return true;
}

// --- A gravação ---

QString chaveDo(const QString &quadra, const QString &lote) { return quadra + QLatin1Char('|') + lote; }

// A planilha inteira numa transação da conexão dada: cada linha inteira ou nada (um ponto de retorno por
// linha), os lotes do loteamento lidos uma vez, os ids dos novos reservados de uma vez e cada comando preparado
// uma vez. `andamento` (fora da linha da janela) recebe o quanto foi e pode cancelar: cancelada, nada fica
bool importarNaConexao(const QSqlDatabase &db, int idGrupo, const QString &texto, int idProprietario, int *criados, int *atualizados,
                       QString *erro, TrabalhoDeFundo::Andamento *andamento, bool *cancelada)
{
    *criados = 0;
    *atualizados = 0;
    if (cancelada)
        *cancelada = false;
    const QString passo = QStringLiteral("gravando os lotes");
    if (andamento)
        andamento->informar(QStringLiteral("lendo a planilha"));
    std::vector<LinhaLida> linhas;
    QString recusa;
    if (!lerPlanilha(texto, &linhas, &recusa)) {
        *erro = recusa;
        return false;
    }
    if (andamento)
        andamento->informar(passo, 0);

    Transacao t(db);
    if (!t.ok()) {
        *erro = QStringLiteral("Não foi possível gravar o lote: ") + t.erro();
        return false;
    }
    auto falhar = [&](const QString &motivo) {
        *erro = motivo;
        *criados = 0;
        *atualizados = 0;
        return false;
    };
    // Os lotes do loteamento, pela quadra e o número guardados, e a cidade dele (a dos lotes novos): dentro da
    // transação, que já tem a trava de gravação, o que se lê é o que se grava por cima
    QHash<QString, Loteamentos::Lote> porChave;
    {
        QList<Loteamentos::Lote> doLoteamento;
        QString erroDaLeitura;
        if (!LotesNoBanco::lerLotes(db, idGrupo, &doLoteamento, &erroDaLeitura))
            return falhar(QStringLiteral("Não foi possível ler os lotes do loteamento: ") + erroDaLeitura);
        for (const Loteamentos::Lote &l : std::as_const(doLoteamento))
            porChave.insert(chaveDo(l.quadra, l.lote), l);
    }
    QString cidade, uf;
    {
        QSqlQuery g(db);
        g.setForwardOnly(true);
        g.prepare(QStringLiteral("SELECT cidade, uf FROM grupos WHERE id = ? AND tipo = 'loteamento' AND ativo = 1"));
        g.addBindValue(idGrupo);
        if (!g.exec())
            return falhar(QStringLiteral("Não foi possível ler o loteamento: ") + ErroDoBanco::texto(g.lastError()));
        if (g.next()) {
            cidade = g.value(0).toString();
            uf = g.value(1).toString();
        }
    }
    // Os ids dos lotes novos de uma vez: um por quadra e número que o loteamento ainda não tem
    qint64 proximoId = 0, ultimoId = 0;
    {
        QSet<QString> novas;
        for (const LinhaLida &l : linhas)
            if (l.problema.isEmpty() && !porChave.contains(chaveDo(l.quadra, l.lote)))
                novas.insert(chaveDo(l.quadra, l.lote));
        if (!novas.isEmpty()) {
            QString erroId;
            proximoId = DbLocal::reservarIds(db, QStringLiteral("imoveis"), novas.size(), &erroId);
            if (proximoId < 1)
                return falhar(QStringLiteral("Não foi possível gravar o lote: ") + erroId);
            ultimoId = proximoId + novas.size() - 1;
        }
    }

    LotesNoBanco::Gravacao gravacao(db);
    QSqlQuery ponto(db), voltar(db), soltar(db), dono(db);
    ponto.prepare(QStringLiteral("SAVEPOINT linha_da_planilha"));
    voltar.prepare(QStringLiteral("ROLLBACK TO linha_da_planilha"));
    soltar.prepare(QStringLiteral("RELEASE linha_da_planilha"));
    dono.prepare(QStringLiteral("INSERT OR IGNORE INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, 100)"));
    // O comando que falha diz o motivo dele (o da conexão seria o de outro comando)
    auto rodar = [](QSqlQuery &q, QString *motivo) {
        if (q.exec())
            return true;
        *motivo = ErroDoBanco::texto(q.lastError());
        return false;
    };

    QStringList problemas;
    const qsizetype total = qsizetype(linhas.size());
    for (qsizetype i = 0; i < total; ++i) {
        if (andamento) {
            if (andamento->cancelado()) {
                t.desfazer();
                if (cancelada)
                    *cancelada = true;
                return falhar(QStringLiteral("Importação cancelada: nenhum lote foi gravado."));
            }
            andamento->informar(passo, int(i * 100 / std::max<qsizetype>(total, 1)));
        }
        const LinhaLida &linha = linhas[size_t(i)];
        if (!linha.problema.isEmpty()) {
            problemas << linha.problema;
            continue;
        }
        const QString chave = chaveDo(linha.quadra, linha.lote);
        const auto achado = porChave.constFind(chave);
        const bool novo = achado == porChave.constEnd();
        Loteamentos::Lote lote = novo ? Loteamentos::Lote() : *achado;
        if (novo)
            lote.idGrupo = idGrupo;
        lote.quadra = linha.quadra;
        lote.lote = linha.lote;
        lote.area = linha.area;
        if (linha.declividade >= 0)
            lote.declividade = linha.declividade;
        if (linha.frente > 0)
            lote.frente = linha.frente;
        if (linha.fundos > 0)
            lote.fundos = linha.fundos;
        if (linha.valor > 0)
            lote.valor = linha.valor;
        // Um id a mais só quando um lote novo de linha que falhou deixou a mesma quadra e número para outra linha
        if (novo && proximoId > ultimoId) {
            QString erroId;
            proximoId = ultimoId = DbLocal::reservarIds(db, QStringLiteral("imoveis"), 1, &erroId);
            if (proximoId < 1) {
                problemas << QStringLiteral("linha %1: Não foi possível gravar o lote: %2").arg(linha.numero).arg(erroId);
                proximoId = 1;
                ultimoId = 0;
                continue;
            }
        }
        // Cada linha inteira ou nada: o imóvel, os dados do lote e o dono juntos
        QString falhaDoPonto;
        if (!rodar(ponto, &falhaDoPonto)) {
            problemas << QStringLiteral("linha %1: %2").arg(linha.numero).arg(falhaDoPonto);
            continue;
        }
        QString erroDaLinha;
        bool ok = gravacao.gravar(lote, novo ? proximoId : 0, cidade, uf, &erroDaLinha);
        if (ok && novo && idProprietario > 0) {
            dono.bindValue(0, lote.id);
            dono.bindValue(1, idProprietario);
            ok = dono.exec();
            if (!ok)
                erroDaLinha = QStringLiteral("Não foi possível gravar o proprietário: ") + ErroDoBanco::texto(dono.lastError());
        }
        if (novo)
            ++proximoId;
        // Sem o ponto de retorno desfeito (ou solto), a linha ficaria pela metade: a planilha inteira volta
        auto pararTudo = [&]() { return falhar(QStringLiteral("Não foi possível gravar os lotes (linha %1): ").arg(linha.numero) + falhaDoPonto); };
        if (!ok) {
            if (!rodar(voltar, &falhaDoPonto) || !rodar(soltar, &falhaDoPonto))
                return pararTudo();
            problemas << QStringLiteral("linha %1: %2").arg(linha.numero).arg(erroDaLinha);
            continue;
        }
        if (!rodar(soltar, &falhaDoPonto))
            return pararTudo();
        if (novo) {
            ++*criados;
            porChave.insert(chave, lote);
        } else {
            ++*atualizados;
        }
    }
    if (andamento)
        andamento->informar(passo, 100);
    if (!t.confirmar())
        return falhar(QStringLiteral("Não foi possível gravar os lotes: ") + t.erro());
    const QString primeiros = problemas.mid(0, 10).join(QLatin1Char('\n'));
    if (*criados + *atualizados == 0) {
        *erro = problemas.isEmpty() ? QStringLiteral("Não achei nenhum lote no arquivo.") : QStringLiteral("Nenhum lote foi lido:\n") + primeiros;
        return false;
    }
    if (!problemas.isEmpty())
        *erro = QStringLiteral("%1 linha(s) com problema:\n").arg(Fmt::inteiro(problemas.size())) + primeiros;
    return true;
}

} // namespace

QString Loteamentos::colunasDaPlanilha()
{
    QStringList nomes;
    for (const ColunaDaPlanilha &c : colunasEsperadas)
        nomes << QString::fromUtf8(c.nome);
    return nomes.join(QStringLiteral("; "));
}

bool Loteamentos::importarCsv(int idGrupo, const QString &texto, int idProprietario, int *criados, int *atualizados, QString *erro)
{
    *criados = 0;
    *atualizados = 0;
    if (!LotesNoBanco::podeAlterar(erro))
        return false;
    return importarNaConexao(QSqlDatabase::database(), idGrupo, texto, idProprietario, criados, atualizados, erro, nullptr, nullptr);
}

std::shared_ptr<TrabalhoDeFundo::Andamento> Loteamentos::importarCsvAoFundo(QObject *dono, int idGrupo, const QString &texto,
                                                                           int idProprietario, std::function<void(int porcento)> aoAndar,
                                                                           std::function<void(const ImportacaoDaPlanilha &)> aoTerminar)
{
    auto resultado = std::make_shared<ImportacaoDaPlanilha>();
    if (!LotesNoBanco::podeAlterar(&resultado->texto)) {
        aoTerminar(*resultado);
        return nullptr;
    }
    // O arquivo do banco é lido aqui, na linha da janela (a conexão padrão é dela); o trabalho abre a sua
    const QString arquivo = DbLocal::arquivoAberto();
    return TrabalhoDeFundo::rodar(
        dono,
        [resultado, arquivo, idGrupo, texto, idProprietario](TrabalhoDeFundo::Andamento &andamento) {
            ConexaoPropria conexao(arquivo);
            if (!conexao.ok()) {
                resultado->texto = QStringLiteral("Não foi possível gravar os lotes: ") + conexao.erro();
                return;
            }
            resultado->ok = importarNaConexao(conexao.db(), idGrupo, texto, idProprietario, &resultado->criados, &resultado->atualizados,
                                              &resultado->texto, &andamento, &resultado->cancelada);
        },
        [resultado, aoTerminar](bool) { aoTerminar(*resultado); },
        [aoAndar](const QString &, int porcento) {
            if (aoAndar && porcento >= 0)
                aoAndar(porcento);
        });
}
