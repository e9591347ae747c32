/*
 * Feeds a table view with the month's charge rows, followed by issued notes that no row shows. One
 * load compares each row with the sum of its issued notes and stores the outcome in lists parallel
 * to the rows: the problem, the painted status, the difference and whether a note is still due.
 * Those lists share the row number as index, so they are filled together inside one model reset.
 * Display, tooltips and checkboxes then read them, while the column texts are built on request.
 * During issuing, only the painted status changes; the rest stays as loaded until the next load.
 */
#include "nfse/NfseTabelaModelo.h"
#include "nfse/NotasEmitidas.h"
#include "comuns/Dinheiro.h"

#include "comuns/TextoPuro.h"

#include <QColor>
#include <QLocale>

namespace {

const QString kAmarelo = QStringLiteral("#b08900");

// O CPF/CNPJ com a pontuação pelo tamanho; outro tamanho fica como está
QString documentoFormatado(const QString &d)
{
    // For example, 12345678000199 becomes 12.345.678/0001-99. Only the length is tested, so the
    // characters are not checked to be digits.
    if (d.size() == 14)
        return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
    if (d.size() == 11)
        return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
    return d;
}

// Cada cobrança da linha: o nome (a descrição, no tipo 99) e o valor
QStringList textosDasCobrancas(const Nfse::Linha &l)
{
    // The list stays unjoined because each caller picks its separator: the cell uses "; " and the
    // tooltip a line break.
    QStringList cobrancas;
    cobrancas.reserve(l.cobrancas.size());
    for (const Nfse::Cobranca &c : l.cobrancas)
        cobrancas << (c.tipo == QLatin1String("99") ? c.descricao : Nfse::nomeDoTipoCobranca(c.tipo)) + u' '
                         + NfseTabelaModelo::dinheiro(c.valor);
    return cobrancas;
}

} // namespace

NfseTabelaModelo::NfseTabelaModelo(QObject *parent)
    : QAbstractTableModel(parent)
{
}

QString NfseTabelaModelo::dinheiro(double valor) { return Dinheiro::reais(valor); }

void NfseTabelaModelo::carregar(const QStringList &legendas, QList<Nfse::Linha> linhas, const QHash<int, double> &emitidos,
                                const QList<Nfse::Linha> &soNotas)
{
    // The views must not read the model between here and endResetModel, since the lists below have
    // different lengths until the last loop ends.
    beginResetModel();
    // The extra first entry belongs to the checkbox column, so that an index in m_legendas equals
    // the Coluna value: the first caption received lands on Unidade, 1.
    m_legendas = QStringList{QString()} + legendas;
    m_linhas = std::move(linhas);
    m_soNotas = soNotas.size();
    // The notes must stay at the end, because soNota tells them apart by position alone: with 10
    // rows and 2 notes, rows 10 and 11 are the notes.
    m_linhas.append(soNotas);
    // Marks are row numbers, not keys, so an old mark would point at whatever row now holds that
    // position.
    m_marcadas.clear();
    m_problemas.clear();
    m_situacoes.clear();
    m_diferencas.clear();
    m_pedeNota.clear();
    m_problemas.reserve(m_linhas.size());
    m_situacoes.reserve(m_linhas.size());
    m_diferencas.reserve(m_linhas.size());
    m_pedeNota.reserve(m_linhas.size());
    // The keys of the month's rows, gathered before the main loop so that a trailing note can tell
    // whether its row still exists and choose its tooltip by that.
    QSet<int> daLinha;
    for (qsizetype r = 0; r < m_linhas.size() - m_soNotas; ++r)
        daLinha.insert(chave(m_linhas.at(r)));
    for (qsizetype r = 0; r < m_linhas.size(); ++r) {
        const Nfse::Linha &l = m_linhas.at(r);
        const bool daNota = r >= m_linhas.size() - m_soNotas;
        // Pelo que as notas que valem somam, seja qual for a última: uma diferença cancelada ou recusada depois
        // delas não faz a linha voltar a se emitir inteira
        const double emitido = daNota ? 0.0 : emitidos.value(chave(l), 0.0);
        // Positive when the row exceeds its notes, negative when the notes exceed the row: a total
        // of 150 against notes of 100 gives 50, and a total of 80 gives -20.
        const double diferenca = Nfse::diferenca(l, emitido);
        m_diferencas << diferenca;
        m_pedeNota << (!daNota && Nfse::pedeNota(l, emitido));
        const QString problema = daNota ? QString() : Nfse::problemaDaLinha(l);
        // The last note's status is the starting point; the branches below overwrite only what the
        // sums contradict. The background stays, so a row whose last note was issued keeps its
        // green tint under the yellow warning text.
        Pintura p = pintar(l.situacao);
        p.dica = l.mensagens;
        if (daNota) {
            p.texto = QStringLiteral("✅ Emitida (fora das linhas do mês)");
            // A linha que ganhou outra nota depois desta (a da diferença) mostra só a última
            p.dica = (daLinha.contains(chave(l))
                          ? QStringLiteral("A nota nº %1 foi emitida, e a linha dela mostra a nota que veio depois (a da "
                                           "diferença). Ela continua valendo até ser cancelada.")
                          : QStringLiteral("A nota nº %1 foi emitida, mas a linha dela mudou ou saiu do mês (um repasse "
                                           "desfeito, uma cobrança tirada). Ela continua valendo até ser cancelada."))
                         .arg(l.n_dps);
        } else if (diferenca > 0) {
            p.texto = QStringLiteral("⚠ Difere da nota: falta %1").arg(dinheiro(diferenca));
            p.frente = QBrush(QColor(kAmarelo));
            p.dica = QStringLiteral("As notas emitidas somam %1 e a linha, %2: marque a linha para emitir a diferença (%3) "
                                    "numa nota própria.")
                         .arg(dinheiro(emitido), dinheiro(l.total), dinheiro(diferenca));
            // A diferença já tentada e recusada (ou sem resposta): o motivo segue à vista
            if (l.situacao != QLatin1String("emitida") && l.situacao != QLatin1String("cancelada") && !l.mensagens.isEmpty())
                p.dica += QStringLiteral("\n\nÚltima tentativa:\n") + l.mensagens;
        } else if (diferenca < 0) {
            // The sign is turned so that the amount reads as a positive excess.
            p.texto = QStringLiteral("⚠ Difere da nota: %1 a mais na nota").arg(dinheiro(-diferenca));
            p.frente = QBrush(QColor(kAmarelo));
            p.dica = QStringLiteral("As notas emitidas somam %1 e a linha, agora, %2: para acertar, cancele a nota e emita "
                                    "de novo.")
                         .arg(dinheiro(emitido), dinheiro(l.total));
        } else if (emitido > 0.004 && l.situacao != QLatin1String("emitida")) {
            // A última nota não vale (a diferença cancelada), mas as outras já somam o total da linha
            p = pintar(QStringLiteral("emitida"));
            // The repaint above replaced the whole Pintura, including the messages of the last
            // attempt, so the tooltip is set again here.
            p.dica = QStringLiteral("As notas emitidas somam %1, o total da linha.").arg(dinheiro(emitido));
        }
        // Falta dado para emitir: a situação diz, e a dica explica (com a última tentativa, se houve)
        if (!problema.isEmpty() && l.situacao != QLatin1String("emitida") && !(emitido > 0.004 && diferenca <= 0)) {
            // This comes last so that missing data wins over the difference text: with notes of
            // 100, a total of 150, a cancelled last note and a problem, the cell shows "Falta
            // dado". Rows whose notes already cover the total skip it, as nothing remains to
            // issue.
            p.dica = problema;
            if (!l.mensagens.isEmpty())
                p.dica += QStringLiteral("\n\nÚltima tentativa:\n") + l.mensagens;
            p.texto = QStringLiteral("⚠ Falta dado");
            p.frente = QBrush(QColor(kAmarelo));
        }
        // Stored even when the status cell does not show it, because marcavel refuses any row with
        // a problem.
        m_problemas << problema;
        m_situacoes << p;
    }
    endResetModel();
}

int NfseTabelaModelo::rowCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(m_linhas.size()); }

int NfseTabelaModelo::columnCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : NColunas; }

bool NfseTabelaModelo::marcavel(int r) const
{
    // The range test must come first, as the lists are read by position right after it.
    if (r < 0 || r >= m_linhas.size() || soNota(r) || !m_problemas.at(r).isEmpty())
        return false;
    // A que tem nota emitida se marca só para a nota do que passou dela
    return m_pedeNota.at(r);
}

QString NfseTabelaModelo::texto(int r, int coluna) const
{
    const Nfse::Linha &l = m_linhas.at(r);
    switch (coluna) {
    case Unidade:
        return l.unidade;
    case QuemPaga:
        return l.nome;
    case Documento:
        return documentoFormatado(l.documento);
    case Cobrancas:
        return textosDasCobrancas(l).join(QStringLiteral("; "));
    case Valor:
        return dinheiro(l.total);
    case Situacao:
        return m_situacoes.at(r).texto;
    default:
        return {};
    }
}

QVariant NfseTabelaModelo::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= m_linhas.size() || indice.column() >= NColunas)
        return {};
    const int r = indice.row();
    const int coluna = indice.column();
    const Nfse::Linha &l = m_linhas.at(r);
    switch (papel) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return coluna == Marca ? QVariant() : QVariant(texto(r, coluna));
    case Qt::CheckStateRole:
        return coluna == Marca ? QVariant(int(marcada(r) ? Qt::Checked : Qt::Unchecked)) : QVariant();
    case Qt::ToolTipRole:
        // The order of the tests matters: m_pedeNota is also false for the trailing notes, so
        // soNota has to be asked first or they would read "Já emitida".
        if (coluna == Marca)
            return soNota(r) ? QStringLiteral("Nota emitida fora das linhas do mês")
                   : m_diferencas.at(r) > 0
                       ? QStringLiteral("Marque para emitir a diferença (%1) numa nota própria").arg(dinheiro(m_diferencas.at(r)))
                   : !m_pedeNota.at(r)
                       ? QStringLiteral("Já emitida")
                       : (!m_problemas.at(r).isEmpty() ? TextoPuro::dica(m_problemas.at(r))
                                                       : QStringLiteral("Marque para emitir"));
        if (coluna == Situacao)
            return TextoPuro::dica(m_situacoes.at(r).dica);
        // O texto inteiro de quem a célula corta: as cobranças uma por linha, para conferir antes de emitir
        if (coluna == Cobrancas) {
            return TextoPuro::dica(textosDasCobrancas(l).join(u'\n'));
        }
        if (coluna == Unidade || coluna == QuemPaga)
            return TextoPuro::dica(texto(r, coluna));
        return {};
    case Qt::ForegroundRole:
        // A default QBrush has the style NoBrush, which marks a status without colour; the empty
        // value lets the view use its own palette.
        if (coluna == Situacao && m_situacoes.at(r).frente.style() != Qt::NoBrush)
            return m_situacoes.at(r).frente;
        return {};
    case Qt::BackgroundRole:
        if (coluna == Situacao && m_situacoes.at(r).fundo.style() != Qt::NoBrush)
            return m_situacoes.at(r).fundo;
        return {};
    case Qt::TextAlignmentRole:
        return coluna == Valor ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::UserRole:
        return coluna == Unidade ? QVariant(chave(l)) : QVariant();
    case PapelNota:
        return coluna == Unidade ? QVariant(l.id_nota) : QVariant();
    case PapelSituacao:
        return coluna == Unidade ? QVariant(l.situacao) : QVariant();
    case PapelChave:
        return coluna == Unidade ? QVariant(l.chave_acesso) : QVariant();
    case PapelValor:
        return coluna == Valor ? QVariant(l.total) : QVariant();
    default:
        return {};
    }
}

bool NfseTabelaModelo::setData(const QModelIndex &indice, const QVariant &valor, int papel)
{
    if (!indice.isValid() || indice.column() != Marca || papel != Qt::CheckStateRole || !marcavel(indice.row()))
        return false;
    const int r = indice.row();
    const bool marcar = valor.toInt() == Qt::Checked;
    // Repeating the current state succeeds without a signal, so the views do not repaint for
    // nothing.
    if (marcar == marcada(r))
        return true;
    if (marcar)
        m_marcadas.insert(r);
    else
        m_marcadas.remove(r);
    Q_EMIT dataChanged(indice, indice, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags NfseTabelaModelo::flags(const QModelIndex &indice) const
{
    if (!indice.isValid())
        return Qt::NoItemFlags;
    // A marca da linha que não se emite fica à vista, apagada
    if (indice.column() == Marca)
        return marcavel(indice.row()) ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                      : Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant NfseTabelaModelo::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    // Before the first load the captions are empty, and the base class answers with the section
    // number.
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < m_legendas.size())
        return m_legendas.at(secao);
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

int NfseTabelaModelo::linhaDaChave(int chave) const
{
    // Searches from the top, so when a month's row and a trailing note share a key, the month's
    // row is found. The class name is needed in the call because the parameter hides the function.
    for (int r = 0; r < m_linhas.size(); ++r)
        if (NfseTabelaModelo::chave(m_linhas.at(r)) == chave)
            return r;
    return -1;
}

QList<int> NfseTabelaModelo::chavesMarcadas() const
{
    QList<int> chaves;
    if (m_marcadas.isEmpty())
        return chaves;
    // Walks the rows instead of the set because QSet keeps no order: marks on 7, 2 and 5 come out
    // as the keys of rows 2, 5 and 7.
    for (int r = 0; r < m_linhas.size(); ++r)
        if (m_marcadas.contains(r) && marcavel(r))
            chaves << chave(m_linhas.at(r));
    return chaves;
}

void NfseTabelaModelo::marcarTodas()
{
    int primeira = -1;
    int ultima = -1;
    for (int r = 0; r < m_linhas.size(); ++r) {
        if (!marcavel(r) || m_marcadas.contains(r))
            continue;
        m_marcadas.insert(r);
        if (primeira < 0)
            primeira = r;
        ultima = r;
    }
    // The range may cover rows that did not change: new marks on 3 and 9 announce 3 to 9, which
    // costs less than one signal per row. With no new mark there is no signal.
    if (primeira >= 0)
        Q_EMIT dataChanged(index(primeira, Marca), index(ultima, Marca), {Qt::CheckStateRole});
}

void NfseTabelaModelo::marcarSituacao(int r, const QString &situacao, const QString &dica)
{
    if (r < 0 || r >= m_linhas.size())
        return;
    Pintura p = pintar(situacao);
    p.dica = dica;
    // Only the painting is replaced. The Nfse::Linha keeps its loaded situacao, so PapelSituacao
    // and marcavel answer as before until the next carregar.
    m_situacoes[r] = p;
    const QModelIndex celula = index(r, Situacao);
    // No role list means that all roles may have changed, as text, colours and tooltip do here.
    Q_EMIT dataChanged(celula, celula);
}

NfseTabelaModelo::Pintura NfseTabelaModelo::pintar(const QString &situacao)
{
    Pintura p;
    // This text remains for an empty or unknown status, which also gets no colour.
    p.texto = QStringLiteral("A emitir");
    QString cor;
    if (situacao == QLatin1String("emitida")) {
        p.texto = QStringLiteral("✅ Emitida");
        cor = QStringLiteral("#2f9e44");
    } else if (situacao == QLatin1String("enviando")) {
        p.texto = QStringLiteral("⏳ Enviando");
        cor = kAmarelo;
    } else if (situacao == QLatin1String("pendente") || situacao == QLatin1String("aguardando")) {
        p.texto = QStringLiteral("⏳ Sem resposta");
        cor = kAmarelo;
    } else if (situacao == QLatin1String("rejeitada")) {
        p.texto = QStringLiteral("❌ Recusada");
        cor = QStringLiteral("#d64545");
    } else if (situacao == QLatin1String("cancelada")) {
        p.texto = QStringLiteral("Cancelada");
        cor = QStringLiteral("#888888");
    }
    // Sem cor: a frente e o fundo normais da tabela
    if (cor.isEmpty())
        return p;
    QColor fundo(cor);
    // An alpha of 40 out of 255 is about 16% opacity, so the background is a light tint of the
    // same colour and the text stays readable over it.
    fundo.setAlpha(40);
    p.frente = QBrush(QColor(cor));
    p.fundo = QBrush(fundo);
    return p;
}
