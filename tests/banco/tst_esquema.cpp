#include "suporte/BancoTeste.h"

#include "banco/DbLocal.h"
#include "banco/Esquema.h"
#include "banco/SyncLocal.h"
#include "comum/documentos/ModelosDocumento.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Keeps the order of listaDoEsquema. Tests compare the result as a whole list, so a table moved to
// another place fails even when no name is missing.
QStringList nomesDaLista()
{
    QStringList nomes;
    for (const EntradaEsquema &e : listaDoEsquema())
        nomes << e.tabela;
    return nomes;
}

// Gives nullptr for a name that is not in the list. The tests below dereference the result
// directly, so pass a table that listaDoEsquema really has.
const EntradaEsquema *entrada(const QString &tabela)
{
    for (const EntradaEsquema &e : listaDoEsquema())
        if (e.tabela == tabela)
            return &e;
    return nullptr;
}

// Runs a query and returns the first column of its rows as text, in the order the query gives; a
// NULL comes back as an empty string. A failed query stops the whole test program through qFatal,
// because QVERIFY does a plain return and cannot be used in a function that returns a list.
QStringList nomes(const QString &sql)
{
    QStringList r;
    QSqlQuery q;
    if (!q.exec(sql))
        qFatal("consulta falhou: %s", qPrintable(q.lastError().text()));
    while (q.next())
        r << q.value(0).toString();
    return r;
}

// Uma linha por coluna: nome|tipo|notnull|padrão|pk
QStringList desenho(const QString &tabela)
{
    QStringList r;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(tabela)))
        qFatal("table_info falhou");
    // table_info gives the position in column 0, then name, type, notnull, default and pk. The
    // default is SQL text, so an empty string default reads as two quotes and a missing one as
    // NULL: pessoas.nome becomes nome|VARCHAR|1|''|0. The pk value is the place in the key counted
    // from 1, and 0 means outside the key.
    while (q.next())
        r << QStringLiteral("%1|%2|%3|%4|%5")
                 .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                      q.value(4).isNull() ? QStringLiteral("NULL") : q.value(4).toString(), q.value(5).toString());
    return r;
}

// Monta o arquivo do banco antes da abertura, numa conexão à parte.
void prepararArquivo(const QString &caminho, const QStringList &sqls)
{
    // The connection has its own name, so the default connection that reabrir uses stays
    // untouched. The inner block destroys the database handle and the query before removeDatabase,
    // which Qt requires: removing a connection still in use gives a warning and leaves queries
    // that no longer work.
    const QString nome = QStringLiteral("preparo");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(caminho);
        QVERIFY(db.open());
        // The query is tied to this connection explicitly; a bare QSqlQuery would run on the
        // default one. The statements run in the order given, so an index or a DROP COLUMN must
        // come after the table it refers to.
        QSqlQuery q(db);
        for (const QString &sql : sqls)
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1Char('\n') + sql));
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

// Works for the kinds sqlite_master knows: table, index, trigger and view. The kind is part of the
// test, so a view called pessoas does not count as the table pessoas.
bool existe(const QString &tipo, const QString &nome)
{
    return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = ? AND name = ?"),
                              {tipo, nome})
           == 1;
}

// O desenho inteiro do banco aberto, sem depender da ordem das colunas (as que um passo
// acrescenta ficam no fim): tabelas e colunas (tipo, nulo, padrão, chave), índices (tabela,
// único, colunas, condição) e gatilhos (tabela e as palavras do texto, em ordem)
QStringList retratoDoEsquema()
{
    QStringList r;
    // Names starting with sqlite_ belong to SQLite itself, such as sqlite_sequence, which appears
    // because of AUTOINCREMENT. They are left out since they are not part of the design being
    // compared.
    for (const QString &t : nomes(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                  "AND name NOT LIKE 'sqlite_%' ORDER BY name"))) {
        // Sorting is what makes a column added by ALTER TABLE, which lands at the end, equal to
        // the same column created in the middle. The place in the primary key is still compared,
        // because desenho writes it into the line.
        QStringList colunas = desenho(t);
        colunas.sort();
        for (const QString &c : colunas)
            r << QStringLiteral("coluna %1.%2").arg(t, c);
    }
    QSqlQuery q;
    q.setForwardOnly(true);
    // The index columns do stay in order, through the inner ORDER BY seqno, since an index on (a,
    // b) is not the same as one on (b, a). The condition of a partial index enters as a 0 or 1
    // flag, so two different conditions give the same line. The word unique is quoted because it
    // is an SQL keyword.
    if (!q.exec(QStringLiteral("SELECT i.name, i.tbl_name, l.\"unique\", l.partial, (SELECT group_concat(name, ',') FROM "
                               "(SELECT name FROM pragma_index_info(i.name) ORDER BY seqno)) FROM sqlite_master i "
                               "JOIN pragma_index_list(i.tbl_name) l ON l.name = i.name WHERE i.type = 'index' ORDER BY i.name")))
        qFatal("índices: %s", qPrintable(q.lastError().text()));
    while (q.next())
        r << QStringLiteral("índice %1 em %2 único=%3 parcial=%4 (%5)")
                 .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                      q.value(4).toString());
    if (!q.exec(QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name")))
        qFatal("gatilhos: %s", qPrintable(q.lastError().text()));
    // Trigger text is cut at spaces, commas and parentheses, and the words are then sorted. A
    // trigger that lists the same columns in another order, because the table got them in another
    // order, therefore gives the same line; a column missing from the trigger still shows up as a
    // missing word.
    static const QRegularExpression separador(QStringLiteral("[\\s,()]+"));
    while (q.next()) {
        QStringList palavras = q.value(2).toString().split(separador, Qt::SkipEmptyParts);
        palavras.sort();
        r << QStringLiteral("gatilho %1 em %2: %3").arg(q.value(0).toString(), q.value(1).toString(), palavras.join(QLatin1Char(' ')));
    }
    return r;
}

// O que os passos de versão (e a passada das colunas garantidas) acrescentam a um banco da
// versão 1: num banco montado sem isso, a atualização tem de chegar ao desenho de um banco novo
const char *const kIndicesDosPassos[] = {"lanc_contrato", "lanc_cota", "lanc_imovel", "lanc_vencimento", "lanc_pago",
                                         "contratos_situacao", "contrato_pessoas_pessoa", "imovel_proprietarios_pessoa",
                                         "cotas_responsavel", "nfse_notas_email", "atividades_acao", "lanc_encargo"};
// Pairs of table and column that atualizadoIgualAoNovo removes with ALTER TABLE DROP COLUMN to go
// back to version 1. A column left out of here stays in the rebuilt table, and the test then no
// longer shows that the update adds it.
const char *const kColunasDosPassos[][2] = {
    {"nfse_notas", "email_situacao"}, {"nfse_notas", "email_mensagem"}, {"nfse_notas", "email_enviado_em"},
    {"nfse_notas", "email_aviso_id"}, {"nfse_notas", "email_prazo"}, {"nfse_notas", "email_chave"},
    {"meu_cadastro", "pix_tipo"}, {"meu_cadastro", "pix_chave"}, {"grupos", "pix_tipo"}, {"grupos", "pix_chave"},
    {"meu_cadastro", "backup_nuvem_ativo"}, {"meu_cadastro", "backup_chave_dados"}, {"meu_cadastro", "backup_chaveiro_versao"},
    {"meu_cadastro", "backup_ultimo_hash"}, {"meu_cadastro", "backup_ultimo_envio"}, {"condominio_config", "multa_pct"},
    {"condominio_config", "juros_mes_pct"}, {"contratos", "taxa_adm_pct"}, {"imoveis", "quartos"}, {"imoveis", "suites"},
    {"imoveis", "banheiros"}, {"imoveis", "vagas"}, {"imoveis", "mobiliado"}, {"contratos", "garantia_valor"},
    {"contratos", "garantia_vence"}, {"condominio_config", "cota_padrao"}, {"lancamentos", "id_encargo"},
    {"lancamentos", "repassar"}, {"contratos", "intermediacao_valor"}, {"contratos", "id_corretor"},
    {"contratos", "corretor_pct"}, {"repasses", "intermediacao"}, {"imoveis", "salas"}, {"imoveis", "area_total_m2"},
    {"imoveis", "area_terreno_m2"}, {"imoveis", "frente_m"}, {"imoveis", "situacao_obra"}, {"imoveis", "obra_pct"},
    {"imoveis", "entrega"}, {"imoveis", "aceita"}, {"imoveis", "caracteristicas"}, {"imoveis", "latitude"},
    {"imoveis", "longitude"}, {"imoveis", "id_captador"}, {"imoveis", "exclusividade_ate"}, {"imoveis", "comissao_venda_pct"},
    {"vistoria_fotos", "id_foto_base"}, {"vistorias", "id_doc_comparativo"}, {"vistoria_campo_fotos", "foto_entrada"},
    {"anuncios", "negocio"}, {"anuncios", "valor_venda"}, {"anuncios", "pacote_venda"}, {"anuncios", "id_corretor"},
    {"anuncios", "corretor_creci"}, {"anuncios", "destaque"}, {"grupos", "complemento"}, {"contratos", "forma_aluguel"},
    {"repasse_descontos", "tipo"}, {"atividades", "dados"}};

// Counts by name how many listed tables exist; others, such as sync_mudancas or a test's own
// apoio, do not enter. A complete database gives 65, and a creation that was undone gives 0.
int tabelasDaListaNoBanco()
{
    int n = 0;
    for (const QString &t : nomesDaLista())
        if (existe(QStringLiteral("table"), t))
            ++n;
    return n;
}

// What is expected of one index. The rows of indicesEsperados are filled by position, so changing
// the order of these fields means changing the rows too.
struct Indice
{
    const char *nome;
    const char *tabela;
    // Column names in index order, joined by a comma with no space, since indicesDaLista compares
    // this text as it is: id_pessoa,situacao and not id_pessoa, situacao.
    const char *colunas;
    bool unico;
    // True for an index with a WHERE clause. With unico also true, uniqueness holds just for the
    // rows the condition lets in, which is how contas_pagar accepts several bills without a
    // repasse key.
    bool parcial;
};

// Written out by hand instead of being read from listaDoEsquema, so that a change to the schema
// list alone makes the tests fail. The list is built on the first call and the same reference is
// returned afterwards.
const QList<Indice> &indicesEsperados()
{
    static const QList<Indice> lista = {
        {"pessoas_nome", "pessoas", "nome", false, false},
        {"pessoas_cpf_cnpj", "pessoas", "cpf_cnpj", false, false},
        {"imoveis_grupo", "imoveis", "id_grupo", false, false},
        {"imovel_proprietarios_pessoa", "imovel_proprietarios", "id_pessoa", false, false},
        {"contratos_imovel", "contratos", "id_imovel", false, false},
        {"contratos_situacao", "contratos", "situacao", false, false},
        {"contrato_pessoas_pessoa", "contrato_pessoas", "id_pessoa", false, false},
        {"assinaturas_documento", "assinaturas", "id_documento", false, false},
        {"assinaturas_situacao", "assinaturas", "situacao", false, false},
        {"vendas_etapa", "vendas", "etapa", false, false},
        {"vendas_comissao", "vendas", "comissao_recebida_em", false, false},
        {"venda_andamento_venda", "venda_andamento", "id_venda", false, false},
        {"chamados_situacao", "chamados", "situacao", false, false},
        {"chamados_imovel", "chamados", "id_imovel", false, false},
        {"chamado_andamento_chamado", "chamado_andamento", "id_chamado", false, false},
        {"contrato_encargos_contrato", "contrato_encargos", "id_contrato", false, false},
        {"cotas_imovel", "cotas", "id_imovel", false, false},
        {"cotas_responsavel", "cotas", "id_responsavel", false, false},
        {"lanc_competencia", "lancamentos", "competencia", false, false},
        {"lanc_encargo", "lancamentos", "id_encargo,competencia", false, false},
        {"lanc_pessoa", "lancamentos", "id_pessoa,situacao", false, false},
        {"lanc_contrato", "lancamentos", "id_contrato,competencia", false, false},
        {"lanc_cota", "lancamentos", "id_cota,competencia", false, false},
        {"lanc_imovel", "lancamentos", "id_imovel", false, false},
        {"lanc_vencimento", "lancamentos", "situacao,vencimento", false, false},
        {"lanc_pago", "lancamentos", "situacao,pago_em", false, false},
        {"nfse_notas_comp", "nfse_notas", "id_grupo,competencia,ambiente", false, false},
        {"nfse_notas_cota", "nfse_notas", "id_cota", false, false},
        {"nfse_notas_email", "nfse_notas", "email_situacao", false, false},
        {"avisos_log_data", "avisos_log", "data_hora", false, false},
        {"avisos_log_item", "avisos_log", "referencia,competencia,id_pessoa,canal,data_hora", false, false},
        {"avisos_log_falhas", "avisos_log", "data_hora", false, true},
        {"repasses_item", "repasses", "competencia,id_contrato,id_pessoa", true, false},
        {"repasses_dia", "repasses", "repassado_em", false, false},
        {"repasses_dono", "repasses", "id_contrato,id_pessoa,competencia", false, false},
        {"repasse_descontos_mes", "repasse_descontos", "competencia,id_contrato", false, false},
        {"vistorias_contrato", "vistorias", "id_contrato", false, false},
        {"vistoria_comodos_v", "vistoria_comodos", "id_vistoria", false, false},
        {"vistoria_itens_c", "vistoria_itens", "id_comodo", false, false},
        {"contas_pagar_venc", "contas_pagar", "pago_em,vencimento", false, false},
        {"contas_pagar_rec", "contas_pagar", "id_recorrente,competencia", true, true},
        {"contas_pagar_repasse", "contas_pagar", "chave_repasse", true, true},
        {"chamados_portal_id", "chamados_portal", "id_portal", false, false},
        {"crm_interessados_etapa", "crm_interessados", "etapa", false, false},
        {"crm_atividades_int", "crm_atividades", "id_interessado", false, false},
        {"crm_atividades_agenda", "crm_atividades", "feito,agendado_para", false, false},
        {"credito_consultas_pessoa", "credito_consultas", "id_pessoa", false, false},
        {"avisos_enviando_pessoa", "avisos_enviando", "tipo,canal,referencia,competencia,id_pessoa", true, false},
        {"atividades_login", "atividades", "login,em", false, false},
        {"atividades_acao", "atividades", "acao,em", false, false},
        {"contas_recebimento_grupo", "contas_recebimento", "id_grupo", false, false},
        {"reajustes_contrato", "contrato_reajustes", "id_contrato", false, false},
        {"cond_desp_mes", "condominio_despesas", "id_grupo,competencia", false, false},
        {"receb_cob_ref", "recebimento_cobrancas", "referencia,competencia", false, false},
        {"receb_cob_numero", "recebimento_cobrancas", "cobranca_id", false, false},
        {"receb_cob_status", "recebimento_cobrancas", "status", false, false},
        {"receb_pag_situacao", "recebimento_pagamentos", "situacao,pago_em", false, false},
        {"documentos_emitidos_registro", "documentos_emitidos", "contexto,id_registro", false, false},
        // A lista da tela de documentos, sem ler os bytes
        {"documentos_emitidos_lista", "documentos_emitidos", "id,contexto,criado_em,nome_arquivo", false, false}
        
    };
    return lista;
}

// Looks at names and nothing else; columns, uniqueness and condition are checked in
// indicesDaLista. It serves the tests where part of the indexes is expected to be absent.
int indicesDaListaNoBanco()
{
    int n = 0;
    for (const Indice &i : indicesEsperados())
        if (existe(QStringLiteral("index"), QLatin1String(i.nome)))
            ++n;
    return n;
}

} // namespace

// Qt Test finds the tests through the private slots. A slot ending in _data is not a test: it
// fills the rows for the slot of the same name, which then runs once per row, here with a new
// BancoTeste in each run.
class TstEsquema : public QObject
{
    Q_OBJECT

private slots:
    void listaNaOrdemDeCriacao();
    void bancoNovoTemAsTabelasDaLista();
    void colunasPorTabela();
    void tiposEPadroes_data();
    void tiposEPadroes();
    void chavesAutoincremento();
    void indicesDaLista();
    void itensDeCobrancaSemeados();
    void padroesAoInserir_data();
    void padroesAoInserir();
    void restricoes_data();
    void restricoes();
    void tabelaVaziaExistenteNaoRecebeSementes();
    void tabelaExistenteNaoGanhaIndice();
    void falhaNaCriacaoDesfazTudo();
    void falhaNoIndiceDesfazTudo();
    void segundaAberturaNaoMudaNada();
    void colunaGarantidaNaAbertura();
    void lancamentosGanhamAMultaCobrada();
    void chavesDeEnvioAntigasGanhamAPessoa();
    void registroDosAvisosGanhaACausa();
    void idsDoCelularGanhamOTipoNaChave();
    void atualizadoIgualAoNovo();
    void tabelasSincronizadasComGatilhos();
    void modelosDocumentoComOMesmoDesenho();
};

// The order is part of the expectation, not just the set of names. Other tests count on it: the
// lists of autoincrement tables and of tables local to a computer are built by walking this list
// and compared in the same order.
void TstEsquema::listaNaOrdemDeCriacao()
{
    const QStringList esperada = {
        "meu_cadastro", "pessoas", "grupos", "imoveis", "imovel_proprietarios", "contratos", "contrato_pessoas",
        "assinaturas", "vendas", "venda_andamento", "chamados", "chamado_andamento", "contrato_encargos", "cotas",
        "lancamentos", "nfse_config", "nfse_prestador", "nfse_notas", "avisos_log", "avisos_controle", "repasses",
        "repasse_descontos", "anuncios", "vistorias", "vistoria_comodos", "vistoria_itens", "contas_pagar",
        "contas_pagar_recorrentes", "imovel_caracteristicas", "portal_acessos", "chamados_portal", "crm_interessados",
        "crm_atividades", "pessoas_pagamento", "pessoa_papeis", "lote_dados", "lote_contorno", "loteamento_desenho",
        "loteamento_planta", "itens_cobranca", "credito_config", "credito_consultas", "pessoa_foto", "vistoria_campo",
        "vistoria_campo_ids", "vistoria_campo_fotos", "vistoria_fotos", "vistoria_pares", "anuncio_fotos",
        "avisos_enviando", "cfg_acesso", "atividades", "usuarios", "contas_recebimento", "contrato_reajustes",
        "condominio_config", "condominio_despesas", "recebimento_cobrancas", "recebimento_pagamentos",
        "documento_modelos", "documentos_emitidos", "cfg_app", "sync_arquivos_ok", "sync_arquivos_espera",
        "atividade_sessao"};
    QCOMPARE(nomesDaLista(), esperada);

    // Cada entrada cria a própria tabela, sem cláusulas de chave estrangeira
    for (const EntradaEsquema &e : listaDoEsquema()) {
        // IF NOT EXISTS lets the same list run over a database that already has some of the
        // tables. The check covers the exact start of the text, up to the opening parenthesis, so
        // an entry whose criar builds a table of another name fails here.
        QVERIFY2(e.criar.startsWith(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (").arg(e.tabela)), qPrintable(e.tabela));
        // With no REFERENCES, CHECK or FOREIGN KEY, the database itself does not refuse a row that
        // points to a missing record. The tests below rely on this: they insert a contract for
        // imóvel 1 with no such imóvel in the table.
        QVERIFY(!e.criar.contains(QLatin1String("REFERENCES")));
        QVERIFY(!e.criar.contains(QLatin1String("CHECK")));
        QVERIFY(!e.criar.contains(QLatin1String("FOREIGN")));
        // SQLite keeps the text of the CREATE in sqlite_master much as it was written, and other
        // tests search and compare that text. Keeping it on one line avoids differences that are
        // just line breaks.
        QVERIFY(!e.criar.contains(QLatin1Char('\n')));
    }
}

void TstEsquema::bancoNovoTemAsTabelasDaLista()
{
    BancoTeste banco;
    QVERIFY2(banco.ok(), qPrintable(banco.erro()));
    // The 65 is the number of names in the list above. It appears again in other tests, so a new
    // table means changing it there as well.
    QCOMPARE(tabelasDaListaNoBanco(), 65);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'view'")), 0);
    QCOMPARE(DbLocal::versaoBanco(), DbLocal::versaoAtual);

    // Fora da lista, só as tabelas da captura de mudanças (SyncLocal::preparar)
    QSet<QString> outras;
    // The sync_arquivos_ok and sync_arquivos_espera tables are in the list, so they do not end up
    // in this set; sync_mudancas and sync_estado, which the capture uses, do.
    for (const QString &t : nomes(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                  "AND name NOT LIKE 'sqlite_%'")))
        if (!nomesDaLista().contains(t))
            outras << t;
    // A table outside the list is accepted on its prefix alone. Any other name means something
    // creates a table without going through listaDoEsquema.
    for (const QString &t : outras)
        QVERIFY2(t.startsWith(QLatin1String("sync_")), qPrintable(t));
}

// The counts catch a column added to or taken from a table even when tiposEPadroes has no row for
// it, since that test covers a selection of columns and this one covers the 65 tables.
void TstEsquema::colunasPorTabela()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    const QList<QPair<const char *, int>> colunas = {
        {"meu_cadastro", 26}, {"pessoas", 24}, {"grupos", 17}, {"imoveis", 36}, {"imovel_proprietarios", 3},
        {"contratos", 26}, {"contrato_pessoas", 3}, {"assinaturas", 14}, {"vendas", 21}, {"venda_andamento", 5},
        {"chamados", 18}, {"chamado_andamento", 5}, {"contrato_encargos", 8}, {"cotas", 6}, {"lancamentos", 19},
        {"nfse_config", 11}, {"nfse_prestador", 7}, {"nfse_notas", 28}, {"avisos_log", 13}, {"avisos_controle", 4},
        {"repasses", 16}, {"repasse_descontos", 7}, {"anuncios", 25}, {"vistorias", 15}, {"vistoria_comodos", 4},
        {"vistoria_itens", 7}, {"contas_pagar", 19}, {"contas_pagar_recorrentes", 11}, {"imovel_caracteristicas", 4},
        {"portal_acessos", 8}, {"chamados_portal", 8}, {"crm_interessados", 26}, {"crm_atividades", 9},
        {"pessoas_pagamento", 10}, {"pessoa_papeis", 3}, {"lote_dados", 12}, {"lote_contorno", 2},
        {"loteamento_desenho", 4}, {"loteamento_planta", 6}, {"itens_cobranca", 9}, {"credito_config", 6},
        {"credito_consultas", 14}, {"pessoa_foto", 4}, {"vistoria_campo", 7}, {"vistoria_campo_ids", 4},
        {"vistoria_campo_fotos", 5}, {"vistoria_fotos", 6}, {"vistoria_pares", 7}, {"anuncio_fotos", 5},
        {"avisos_enviando", 7}, {"cfg_acesso", 3}, {"atividades", 10}, {"usuarios", 9}, {"contas_recebimento", 12},
        {"contrato_reajustes", 9}, {"condominio_config", 7}, {"condominio_despesas", 13},
        {"recebimento_cobrancas", 13}, {"recebimento_pagamentos", 11}, {"documento_modelos", 6},
        {"documentos_emitidos", 7}, {"cfg_app", 2}, {"sync_arquivos_ok", 2}, {"sync_arquivos_espera", 2},
        {"atividade_sessao", 4}};
    // Ties this list to the schema: a table added to listaDoEsquema brings the test here, instead
    // of passing without its columns being counted.
    QCOMPARE(colunas.size(), 65);
    for (const auto &c : colunas)
        QVERIFY2(desenho(QLatin1String(c.first)).size() == c.second, c.first);

    // O único BLOB do banco é o conteúdo dos documentos emitidos
    QStringList blobs;
    // Field 0 of the line is the name and field 1 the type, so the single match comes out as
    // documentos_emitidos.conteudo. It matters beyond this test: the change capture leaves BLOB
    // columns out, so a second BLOB would be one more column whose content does not reach the
    // captured change.
    for (const QString &t : nomesDaLista())
        for (const QString &linha : desenho(t))
            if (linha.section(QLatin1Char('|'), 1, 1).contains(QLatin1String("BLOB")))
                blobs << t + QLatin1Char('.') + linha.section(QLatin1Char('|'), 0, 0);
    QCOMPARE(blobs, QStringList{QStringLiteral("documentos_emitidos.conteudo")});
}

// One row per column checked. The expected text has no column name, because tiposEPadroes finds
// the line by name and compares what comes after it.
void TstEsquema::tiposEPadroes_data()
{
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QString>("esperado"); // tipo|notnull|padrão|pk

    // The row name is built as table.column, which is what a failure shows. Key columns often
    // carry notnull 0: table_info reports NOT NULL when it was declared, and the key apart, in the
    // last field.
    auto linha = [](const char *t, const char *c, const char *e) {
        QTest::addRow("%s.%s", t, c) << QString::fromLatin1(t) << QString::fromLatin1(c) << QString::fromUtf8(e);
    };
    // Cadastro, acesso e configurações
    linha("meu_cadastro", "id", "INTEGER|0|NULL|1");
    // The quotes are part of the default. 'PF' in quotes is a text default, while the bare 0 of
    // backup_nuvem_ativo is a number; changing one for the other in the schema fails here even
    // where the column would store the same thing.
    linha("meu_cadastro", "tipo_pessoa", "CHAR(2)|0|'PF'|0");
    linha("meu_cadastro", "cep", "CHAR(10)|0|''|0");
    linha("meu_cadastro", "id_sistema", "CHAR(12)|0|''|0");
    linha("meu_cadastro", "token_api", "VARCHAR|0|''|0");
    linha("meu_cadastro", "logotipo", "TEXT|0|''|0");
    linha("meu_cadastro", "pix_chave", "VARCHAR(80)|0|''|0");
    linha("meu_cadastro", "backup_nuvem_ativo", "INTEGER|0|0|0");
    linha("meu_cadastro", "backup_ultimo_envio", "VARCHAR|0|''|0");
    linha("cfg_app", "chave", "VARCHAR(40)|0|NULL|1");
    linha("cfg_app", "valor", "TEXT|0|''|0");
    linha("cfg_acesso", "id", "INTEGER|0|NULL|1");
    linha("cfg_acesso", "senha_hash", "VARCHAR|0|''|0");
    // A 1 followed by NULL means required and without a default, so an insert that leaves the
    // column out is refused. The row named usuário sem login in restricoes_data shows this in
    // practice.
    linha("usuarios", "login", "VARCHAR|1|NULL|0");
    linha("usuarios", "ativo", "INTEGER|0|1|0");
    linha("usuarios", "permissoes", "TEXT|0|'{}'|0");
    linha("usuarios", "criado_em", "DATETIME|0|''|0");
    linha("atividades", "id", "CHAR(32)|0|NULL|1");
    linha("atividades", "acao", "VARCHAR(10)|0|''|0");
    linha("atividades", "registro", "INTEGER|0|0|0");
    linha("atividades", "dados", "TEXT|0|''|0");
    // Pessoas, imóveis e loteamentos
    linha("pessoas", "nome", "VARCHAR|1|''|0");
    linha("pessoas", "cpf_cnpj", "VARCHAR(18)|0|''|0");
    linha("pessoas", "nacionalidade", "VARCHAR(30)|0|'brasileira'|0");
    linha("pessoas", "celular", "VARCHAR(25)|0|''|0");
    linha("pessoas", "avisar_whats", "INTEGER|0|1|0");
    linha("pessoas", "nascimento", "DATE|0|''|0");
    // Together with the next line, a key of two columns: id_pessoa is in place 1 and papel in
    // place 2. One person can hold several roles, but not the same role twice.
    linha("pessoa_papeis", "id_pessoa", "INTEGER|1|NULL|1");
    linha("pessoa_papeis", "papel", "VARCHAR(16)|1|NULL|2");
    linha("pessoa_foto", "id_pessoa", "INTEGER|0|NULL|1");
    linha("grupos", "tipo", "VARCHAR(12)|1|'predio'|0");
    linha("grupos", "dia_vencimento", "INTEGER|0|10|0");
    linha("imoveis", "tipo", "VARCHAR(20)|1|'sala'|0");
    linha("imoveis", "identificacao", "VARCHAR|1|''|0");
    linha("imoveis", "area_m2", "DECIMAL(12,2)|0|0|0");
    linha("imoveis", "frente_m", "DECIMAL(10,2)|0|0|0");
    linha("imoveis", "entrega", "CHAR(7)|0|''|0");
    linha("imoveis", "latitude", "DECIMAL(10,7)|0|0|0");
    linha("imoveis", "fracao_ideal", "DECIMAL(12,6)|0|0|0");
    linha("imovel_proprietarios", "percentual", "DECIMAL(6,2)|0|100|0");
    // No default here, unlike the other measures, which start at 0. A lot without this value reads
    // as NULL, so it can be told apart from one with a slope of 0; padroesAoInserir confirms it
    // with typeof.
    linha("lote_dados", "declividade_pct", "DECIMAL(6,2)|0|NULL|0");
    linha("lote_dados", "situacao", "VARCHAR(12)|0|'disponivel'|0");
    linha("lote_dados", "mapa_x", "REAL|0|NULL|0");
    linha("loteamento_planta", "id_grupo", "INTEGER|0|NULL|1");
    // Contratos, lançamentos e itens de cobrança
    linha("contratos", "id_imovel", "INTEGER|1|NULL|0");
    linha("contratos", "indice_reajuste", "VARCHAR(10)|0|'IGP-M'|0");
    linha("contratos", "multa_atraso_pct", "DECIMAL(6,2)|0|10|0");
    linha("contratos", "taxa_adm_pct", "DECIMAL(5,2)|0|10|0");
    linha("contratos", "forma_aluguel", "VARCHAR(12)|0|'vencido'|0");
    // Place 3 in the key of a table with 3 columns: the whole row is the key. The same person can
    // therefore be in a contract under two roles, and the table has no ordinary column left to
    // update.
    linha("contrato_pessoas", "papel", "VARCHAR(12)|1|'locatario'|3");
    linha("contrato_reajustes", "data", "DATE|1|NULL|0");
    linha("contrato_reajustes", "percentual", "DECIMAL(8,4)|0|0|0");
    linha("contrato_encargos", "tipo", "VARCHAR(12)|1|'extra'|0");
    linha("lancamentos", "competencia", "CHAR(7)|1|NULL|0");
    linha("lancamentos", "id_pessoa", "INTEGER|1|NULL|0");
    linha("lancamentos", "tipo", "VARCHAR(12)|1|'aluguel'|0");
    linha("lancamentos", "valor", "DECIMAL(12,2)|0|0|0");
    linha("lancamentos", "situacao", "VARCHAR(10)|0|'aberto'|0");
    linha("lancamentos", "repassar", "INTEGER|0|1|0");
    linha("lancamentos", "id_origem", "INTEGER|0|0|0");
    // The column that an older database receives at opening, tested in
    // lancamentosGanhamAMultaCobrada. The type and default expected here and there must stay
    // equal.
    linha("lancamentos", "multa_cobrada", "INTEGER|0|0|0");
    linha("itens_cobranca", "id", "INTEGER|0|NULL|1");
    linha("itens_cobranca", "codigo", "VARCHAR(30)|1|NULL|0");
    linha("itens_cobranca", "ordem", "INTEGER|0|100|0");
    // Repasses, contas a pagar e condomínio
    linha("repasses", "competencia", "CHAR(7)|1|NULL|0");
    linha("repasse_descontos", "descricao", "VARCHAR(120)|1|NULL|0");
    linha("repasse_descontos", "tipo", "VARCHAR(12)|0|'outro'|0");
    linha("contas_pagar", "descricao", "VARCHAR(120)|1|''|0");
    linha("contas_pagar", "chave_repasse", "VARCHAR(40)|0|''|0");
    linha("contas_pagar_recorrentes", "categoria", "VARCHAR(12)|0|'escritorio'|0");
    linha("cotas", "id_responsavel", "INTEGER|1|NULL|0");
    linha("condominio_config", "modo", "VARCHAR(10)|1|'fixa'|0");
    linha("condominio_config", "multa_pct", "DECIMAL(5,2)|0|2|0");
    linha("condominio_despesas", "rateavel", "INTEGER|0|1|0");
    // Documentos, notas, recebimentos e avisos
    linha("documento_modelos", "nome", "VARCHAR|1|NULL|0");
    linha("documento_modelos", "contexto", "VARCHAR(12)|1|''|0");
    linha("documentos_emitidos", "contexto", "VARCHAR(12)|1|NULL|0");
    linha("documentos_emitidos", "id_registro", "INTEGER|1|0|0");
    linha("documentos_emitidos", "nome_arquivo", "VARCHAR|1|NULL|0");
    linha("documentos_emitidos", "conteudo", "BLOB|0|NULL|0");
    linha("nfse_config", "ambiente", "CHAR(1)|0|'2'|0");
    linha("nfse_config", "ctrib_nac", "CHAR(6)|0|'990501'|0");
    linha("nfse_config", "cst", "CHAR(3)|0|'410'|0");
    linha("nfse_prestador", "reg_esp_trib", "CHAR(1)|0|'0'|0");
    linha("nfse_notas", "id_dps", "VARCHAR(45)|0|''|0");
    linha("nfse_notas", "email_chave", "VARCHAR(36)|0|''|0");
    linha("contas_recebimento", "id_grupo", "INTEGER|1|0|0");
    linha("contas_recebimento", "tipo", "VARCHAR(12)|1|'pix'|0");
    linha("recebimento_cobrancas", "valor_centavos", "INTEGER|1|NULL|0");
    linha("recebimento_cobrancas", "idempotencia", "VARCHAR(64)|1|NULL|0");
    linha("recebimento_cobrancas", "link", "VARCHAR(255)|0|''|0");
    linha("recebimento_pagamentos", "pagamento_id", "VARCHAR(20)|0|NULL|1");
    linha("avisos_log", "data_hora", "DATETIME|1|NULL|0");
    linha("avisos_controle", "ultimo_em", "DATETIME|1|NULL|0");
    linha("avisos_enviando", "chave", "VARCHAR(36)|0|NULL|1");
    // Vistorias, chamados e portal
    linha("vistorias", "tipo", "VARCHAR(14)|1|'entrada'|0");
    linha("vistoria_itens", "valor_reparo", "DECIMAL(12,2)|0|0|0");
    // The photo id is the second part of the key, so it has to be unique within a vistoria and may
    // repeat in another one.
    linha("vistoria_fotos", "id", "CHAR(16)|1|NULL|2");
    linha("vistoria_fotos", "id_foto_base", "CHAR(16)|0|''|0");
    linha("vistoria_pares", "semelhanca", "REAL|0|-1|0");
    linha("vistoria_campo", "chave", "TEXT|1|''|0");
    linha("vistoria_campo_ids", "id_real", "INTEGER|1|NULL|0");
    // Place 2 in the key, between codigo and provisorio, although the column may sit last in a
    // table that was rebuilt. The position in the key and the position in the table are separate
    // things.
    linha("vistoria_campo_ids", "tipo", "VARCHAR(10)|1|''|2");
    linha("chamados", "quem_paga", "VARCHAR(12)|0|'proprietario'|0");
    linha("chamados_portal", "id_chamado", "INTEGER|0|NULL|1");
    linha("portal_acessos", "id_acesso", "VARCHAR(40)|0|NULL|1");
    linha("portal_acessos", "papel", "VARCHAR(10)|1|'inquilino'|0");
    // Interessados, vendas, anúncios, assinaturas e crédito
    linha("crm_interessados", "nome", "VARCHAR(120)|1|''|0");
    linha("crm_interessados", "valor_max", "DECIMAL(14,2)|0|0|0");
    linha("crm_atividades", "feito", "INTEGER|0|1|0");
    linha("vendas", "comissao_pct", "DECIMAL(5,2)|0|6|0");
    linha("anuncios", "id_imovel", "INTEGER|0|NULL|1");
    linha("anuncios", "negocio", "VARCHAR(14)|0|'aluguel'|0");
    linha("anuncios", "codigo_ibge", "CHAR(7)|0|''|0");
    linha("anuncio_fotos", "id", "CHAR(16)|1|NULL|2");
    linha("assinaturas", "situacao", "VARCHAR(12)|0|'aguardando'|0");
    linha("credito_config", "ambiente", "VARCHAR(12)|0|'treinamento'|0");
    linha("credito_consultas", "id", "INTEGER|0|NULL|1");
    linha("credito_consultas", "tipo", "CHAR(1)|0|'F'|0");
}

void TstEsquema::tiposEPadroes()
{
    QFETCH(QString, tabela);
    QFETCH(QString, coluna);
    QFETCH(QString, esperado);
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Stays empty when the table or the column does not exist, so a wrong name shows up as a
    // failed comparison with an empty value and not as an error in the query.
    QString achado;
    for (const QString &linha : desenho(tabela))
        if (linha.section(QLatin1Char('|'), 0, 0) == coluna)
            achado = linha.section(QLatin1Char('|'), 1);
    QCOMPARE(achado, esperado);
}

// AUTOINCREMENT keeps SQLite from giving a deleted row's id to a new one. table_info does not
// report it, so the test looks for it in the text of the CREATE. Tables such as itens_cobranca and
// credito_consultas have an INTEGER PRIMARY KEY without it and stay out of the result.
void TstEsquema::chavesAutoincremento()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    const QStringList esperadas = {
        "meu_cadastro", "pessoas", "grupos", "imoveis", "contratos", "assinaturas", "vendas", "venda_andamento",
        "chamados", "chamado_andamento", "contrato_encargos", "cotas", "lancamentos", "nfse_notas", "avisos_log",
        "repasses", "repasse_descontos", "vistorias", "vistoria_comodos", "vistoria_itens", "contas_pagar",
        "contas_pagar_recorrentes", "crm_interessados", "crm_atividades", "usuarios", "contas_recebimento",
        "contrato_reajustes", "condominio_despesas", "recebimento_cobrancas", "documento_modelos",
        "documentos_emitidos"};
    QStringList achadas;
    // Walking the list in its own order makes achadas come out in the order of esperadas. The
    // search is for the exact spelling, so the same declaration with other spacing would not be
    // found.
    for (const QString &t : nomesDaLista())
        if (BancoTeste::valor(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {t})
                .toString()
                .contains(QLatin1String("id INTEGER PRIMARY KEY AUTOINCREMENT")))
            achadas << t;
    QCOMPARE(achadas, esperadas);
}

void TstEsquema::indicesDaLista()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    QCOMPARE(indicesEsperados().size(), 59);

    // The statements in seguintes are not just indexes; the seed rows of itens_cobranca are there
    // too. The text searched for matches both CREATE INDEX and CREATE UNIQUE INDEX.
    int naLista = 0;
    for (const EntradaEsquema &e : listaDoEsquema())
        for (const QString &sql : e.seguintes)
            if (sql.contains(QLatin1String("INDEX IF NOT EXISTS")))
                ++naLista;
    // With the same count on both sides and the 59 expected names checked in the loop below, an
    // index added to the schema list without a row in indicesEsperados cannot go unnoticed.
    QCOMPARE(naLista, 59);

    for (const Indice &i : indicesEsperados()) {
        const QString nome = QLatin1String(i.nome);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?"),
                                   {nome})
                     .toString(),
                 QString::fromLatin1(i.tabela));
        QCOMPARE(nomes(QStringLiteral("SELECT name FROM pragma_index_info('%1') ORDER BY seqno").arg(nome))
                     .join(QLatin1Char(',')),
                 QString::fromLatin1(i.colunas));
        QSqlQuery q;
        // Uniqueness and the partial flag are not in index_info; they come from the index list of
        // the table. The filter by name leaves one row, and next has to succeed before the values
        // are read.
        QVERIFY(q.exec(QStringLiteral("SELECT \"unique\", partial FROM pragma_index_list('%1') WHERE name = '%2'")
                           .arg(QLatin1String(i.tabela), nome)));
        QVERIFY(q.next());
        QVERIFY2(q.value(0).toBool() == i.unico, i.nome);
        QVERIFY2(q.value(1).toBool() == i.parcial, i.nome);
    }

    // Além dos da lista, só os das chaves (automáticos) e os da captura de mudanças
    for (const QString &n : nomes(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"))) {
        // SQLite creates the sqlite_autoindex_ ones by itself for primary keys and UNIQUE columns.
        // Any other name has to be in indicesEsperados, or the test fails with the name of the
        // stray index.
        bool conhecido = n.startsWith(QLatin1String("sqlite_autoindex_")) || n.startsWith(QLatin1String("sync_"));
        for (const Indice &i : indicesEsperados())
            conhecido = conhecido || n == QLatin1String(i.nome);
        QVERIFY2(conhecido, qPrintable(n));
    }
}

// The 13 items a new database starts with, with fixed ids. In the first one,
// 1|aluguel|Aluguel|1|1|1|1|1| reads as id, code, name, the three flags, ativo 1, ordem 1 and an
// empty alterado_em after the last bar.
void TstEsquema::itensDeCobrancaSemeados()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    const QStringList esperados = {
        "1|aluguel|Aluguel|1|1|1|1|1|",
        "2|condominio|Condomínio|1|0|0|1|2|",
        "3|fundo_reserva|Fundo de reserva|1|0|0|1|3|",
        "4|iptu|IPTU|1|0|0|1|4|",
        "5|agua|Água|1|0|0|1|5|",
        "6|luz|Luz|1|0|0|1|6|",
        "7|gas|Gás|1|0|0|1|7|",
        "8|seguro|Seguro incêndio|0|0|0|1|8|",
        "9|fianca|Seguro locatício (fiança)|0|0|0|1|9|",
        "10|despesa|Despesa com o imóvel|1|0|0|1|10|",
        "11|servico|Serviço / assistência|0|0|0|1|11|",
        "12|multa|Multa / juros|1|1|1|1|12|",
        "13|extra|Outro|1|0|0|1|13|"};
    // In SQLite, || with a NULL gives NULL for the whole expression, so a NULL in one of the nine
    // columns would turn the whole line into an empty string. The comparison therefore also proves
    // that alterado_em is empty text and not NULL.
    const QStringList achados =
        nomes(QStringLiteral("SELECT id || '|' || codigo || '|' || nome || '|' || fica_com_proprietario || '|' || "
                             "soma_nota_aluguel || '|' || base_taxa || '|' || ativo || '|' || ordem || '|' || alterado_em "
                             "FROM itens_cobranca ORDER BY id"));
    QCOMPARE(achados, esperados);
    // The seeds must come before other statements in seguintes, as at(0) expects. OR IGNORE skips
    // a row whose id or code is already there instead of failing. The ativo column is not in the
    // insert: the 1 seen above comes from its default.
    QVERIFY(entrada(QStringLiteral("itens_cobranca"))
                ->seguintes.at(0)
                .startsWith(QLatin1String("INSERT OR IGNORE INTO itens_cobranca (id, codigo, nome, fica_com_proprietario, "
                                          "soma_nota_aluguel, base_taxa, ordem) VALUES (1, 'aluguel', 'Aluguel', 1, 1, 1, 1)")));
}

// Each row inserts the least the table accepts, reads some columns back and expects them joined
// with a bar. Unlike tiposEPadroes, which reads the declaration, this shows the value that is
// really stored.
void TstEsquema::padroesAoInserir_data()
{
    QTest::addColumn<QString>("inserir");
    QTest::addColumn<QString>("ler");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("contrato") << "INSERT INTO contratos (id_imovel) VALUES (1)"
                              << "SELECT finalidade, prazo_meses, dia_vencimento, indice_reajuste, mes_reajuste, "
                                 "multa_atraso_pct, juros_mes_pct, taxa_adm_pct, forma_aluguel, situacao FROM contratos"
                              << "residencial|12|10|IGP-M|0|10|1|10|vencido|ativo";
    // The empty place between two bars is pago_em: type, situation, value 0, paid value 0, no
    // payment date, id_encargo 0 and repassar 1. A new entry is therefore open, and goes to the
    // owner unless something says otherwise.
    QTest::newRow("lançamento") << "INSERT INTO lancamentos (competencia, id_pessoa) VALUES ('2024-05', 7)"
                                << "SELECT tipo, situacao, valor, valor_pago, pago_em, id_encargo, repassar FROM lancamentos"
                                << "aluguel|aberto|0|0||0|1";
    QTest::newRow("imóvel") << "INSERT INTO imoveis DEFAULT VALUES"
                            << "SELECT tipo, id_grupo, identificacao, ativo FROM imoveis" << "sala|0||1";
    QTest::newRow("grupo") << "INSERT INTO grupos DEFAULT VALUES" << "SELECT tipo, dia_vencimento, ativo FROM grupos"
                           << "predio|10|1";
    QTest::newRow("pessoa") << "INSERT INTO pessoas (nome) VALUES ('Ana')"
                            << "SELECT tipo_pessoa, nacionalidade, avisar_email, avisar_whats, ativo FROM pessoas"
                            << "PF|brasileira|1|1|1";
    // A NULL and an empty text both become an empty string when read by the test, so typeof is
    // what tells them apart here. The document row below does the same for conteudo.
    QTest::newRow("lote") << "INSERT INTO lote_dados (id_imovel) VALUES (3)"
                          << "SELECT typeof(declividade_pct), typeof(mapa_x), typeof(mapa_y), situacao, valor FROM lote_dados"
                          << "null|null|null|disponivel|0";
    QTest::newRow("regra do condomínio")
        << "INSERT INTO condominio_config (id_grupo) VALUES (5)"
        << "SELECT modo, divisao, fundo_reserva_pct, multa_pct, juros_mes_pct, cota_padrao FROM condominio_config"
        << "fixa|fracao|0|2|1|0";
    QTest::newRow("cota") << "INSERT INTO cotas (id_imovel, id_responsavel) VALUES (1, 0)"
                          << "SELECT calculo, valor_fixo, ativo FROM cotas" << "fixo|0|1";
    QTest::newRow("conta a pagar") << "INSERT INTO contas_pagar DEFAULT VALUES"
                                   << "SELECT categoria, chave_repasse, id_recorrente FROM contas_pagar" << "fornecedor||0";
    QTest::newRow("conta recorrente") << "INSERT INTO contas_pagar_recorrentes DEFAULT VALUES"
                                      << "SELECT categoria, dia, ativo FROM contas_pagar_recorrentes" << "escritorio|10|1";
    QTest::newRow("configuração da nota")
        << "INSERT INTO nfse_config (id_grupo) VALUES (0)"
        << "SELECT ambiente, serie, proximo_teste, proximo_producao, ctrib_nac, cst, c_class_trib FROM nfse_config"
        << "2|1|1|1|990501|410|410012";
    QTest::newRow("prestador") << "INSERT INTO nfse_prestador (id_grupo) VALUES (0)"
                               << "SELECT op_simp_nac, reg_ap_trib_sn, reg_esp_trib FROM nfse_prestador" << "1|1|0";
    QTest::newRow("documento emitido")
        << "INSERT INTO documentos_emitidos (contexto, nome_arquivo) VALUES ('contrato', 'a.pdf')"
        << "SELECT id_registro, tamanho, typeof(conteudo) FROM documentos_emitidos" << "0|0|null";
    QTest::newRow("chamado") << "INSERT INTO chamados (id_imovel) VALUES (1)"
                             << "SELECT categoria, prioridade, situacao, quem_paga FROM chamados"
                             << "outros|normal|aberto|proprietario";
    QTest::newRow("par de fotos") << "INSERT INTO vistoria_pares (id_vistoria, foto_entrada) VALUES (1, 'abc')"
                                  << "SELECT semelhanca, foto_saida FROM vistoria_pares" << "-1|";
    QTest::newRow("venda") << "INSERT INTO vendas (id_imovel) VALUES (1)"
                           << "SELECT forma_pagamento, etapa, comissao_pct, comissao_paga_por FROM vendas"
                           << "avista|proposta|6|vendedor";
    QTest::newRow("interessado") << "INSERT INTO crm_interessados DEFAULT VALUES"
                                 << "SELECT contato_preferido, origem, negocio, etapa FROM crm_interessados"
                                 << "whatsapp|balcao|aluguel|novo";
    QTest::newRow("anúncio") << "INSERT INTO anuncios (id_imovel) VALUES (1)"
                             << "SELECT situacao, negocio, finalidade FROM anuncios" << "rascunho|aluguel|residencial";
    QTest::newRow("assinatura") << "INSERT INTO assinaturas (id_documento) VALUES (1)"
                                << "SELECT situacao, total, assinados FROM assinaturas" << "aguardando|0|0";
    QTest::newRow("usuário") << "INSERT INTO usuarios (login) VALUES ('ana')"
                             << "SELECT administrador, ativo, publicar_anuncios, permissoes FROM usuarios" << "0|1|0|{}";
    QTest::newRow("consulta de crédito") << "INSERT INTO credito_consultas (id_pessoa) VALUES (1)"
                                         << "SELECT fonte, tipo, restricao FROM credito_consultas" << "spc|F|0";
    // The table already has the 13 seeded items, so the reading needs the WHERE. The expected text
    // starts with a bar because nome is empty, and ordem 100 puts the new item after the seeded
    // ones, which go up to 13.
    QTest::newRow("item novo") << "INSERT INTO itens_cobranca (id, codigo) VALUES (50, 'item_50')"
                               << "SELECT nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ativo, ordem "
                                  "FROM itens_cobranca WHERE id = 50"
                               << "|1|0|0|1|100";
}

void TstEsquema::padroesAoInserir()
{
    QFETCH(QString, inserir);
    QFETCH(QString, ler);
    QFETCH(QString, esperado);
    BancoTeste banco;
    QVERIFY(banco.ok());
    BancoTeste::exec(inserir);
    QSqlQuery q;
    QVERIFY2(q.exec(ler), qPrintable(q.lastError().text()));
    // Just the first row is read. A table that does not start empty needs a filter in the query of
    // its test row, or the value compared would be of another record.
    QVERIFY(q.next());
    QStringList valores;
    // The number of columns comes from the query itself, so each test row can read as many as it
    // needs.
    for (int i = 0; i < q.record().count(); ++i)
        valores << q.value(i).toString();
    QCOMPARE(valores.join(QLatin1Char('|')), esperado);
}

// Each row has the statements that prepare the table, the one being judged, and whether it should
// be accepted. The accepted cases are as important as the refused ones: they show that a unique
// rule does not cover more than it should.
void TstEsquema::restricoes_data()
{
    QTest::addColumn<QStringList>("antes");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("aceita");

    // The second insert has another percentual and is refused all the same, because the key is the
    // pair of imóvel and pessoa. Changing a share takes an update, not a second row.
    QTest::newRow("dono repetido no imóvel")
        << QStringList{"INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (1, 2)"}
        << "INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (1, 2, 50)" << false;
    QTest::newRow("papel repetido") << QStringList{"INSERT INTO pessoa_papeis (id_pessoa, papel) VALUES (1, 'corretor')"}
                                    << "INSERT INTO pessoa_papeis (id_pessoa, papel) VALUES (1, 'corretor')" << false;
    QTest::newRow("outro papel") << QStringList{"INSERT INTO pessoa_papeis (id_pessoa, papel) VALUES (1, 'corretor')"}
                                 << "INSERT INTO pessoa_papeis (id_pessoa, papel) VALUES (1, 'socio')" << true;
    // Nothing has to be prepared, since the code aluguel is already among the seeded items. The id
    // 99 is free, so what refuses the row is the code.
    QTest::newRow("código de item repetido") << QStringList{}
                                             << "INSERT INTO itens_cobranca (id, codigo) VALUES (99, 'aluguel')" << false;
    // Login is unique without regard to upper and lower case: with Ana stored, ANA is refused.
    QTest::newRow("login em outra caixa") << QStringList{"INSERT INTO usuarios (login) VALUES ('Ana')"}
                                          << "INSERT INTO usuarios (login) VALUES ('ANA')" << false;
    QTest::newRow("usuário sem login") << QStringList{} << "INSERT INTO usuarios (nome) VALUES ('Ana')" << false;
    QTest::newRow("repasse repetido")
        << QStringList{"INSERT INTO repasses (competencia, id_contrato, id_pessoa) VALUES ('2024-05', 1, 2)"}
        << "INSERT INTO repasses (competencia, id_contrato, id_pessoa) VALUES ('2024-05', 1, 2)" << false;
    QTest::newRow("conta de repasse repetida")
        << QStringList{"INSERT INTO contas_pagar (chave_repasse) VALUES ('2024-05|1|2')"}
        << "INSERT INTO contas_pagar (chave_repasse) VALUES ('2024-05|1|2')" << false;
    // Two bills with an empty key are already stored and a third one is accepted.
    // contas_pagar_repasse is a partial index, so the bills with no repasse behind them stay
    // outside it; without the condition, the second of them would already be refused.
    QTest::newRow("contas sem chave de repasse")
        << QStringList{"INSERT INTO contas_pagar (chave_repasse) VALUES ('')",
                       "INSERT INTO contas_pagar (chave_repasse) VALUES ('')"}
        << "INSERT INTO contas_pagar (chave_repasse) VALUES ('')" << true;
    QTest::newRow("recorrente no mesmo mês")
        << QStringList{"INSERT INTO contas_pagar (id_recorrente, competencia) VALUES (3, '2024-05')"}
        << "INSERT INTO contas_pagar (id_recorrente, competencia) VALUES (3, '2024-05')" << false;
    // The same idea for the monthly bills: id_recorrente 3 allows one bill per month, while 0
    // means there is no recurring bill behind it and any number fits in the same month.
    QTest::newRow("avulsas no mesmo mês")
        << QStringList{"INSERT INTO contas_pagar (id_recorrente, competencia) VALUES (0, '2024-05')"}
        << "INSERT INTO contas_pagar (id_recorrente, competencia) VALUES (0, '2024-05')" << true;
    // Reference and value differ on purpose, so the refusal can come from nothing but the repeated
    // idempotencia. This keeps the same request from being stored as two charges.
    QTest::newRow("cobrança com a mesma idempotência")
        << QStringList{"INSERT INTO recebimento_cobrancas (referencia, valor_centavos, idempotencia) VALUES ('C-1', 100, 'k')"}
        << "INSERT INTO recebimento_cobrancas (referencia, valor_centavos, idempotencia) VALUES ('C-2', 200, 'k')" << false;
    QTest::newRow("pagamento repetido")
        << QStringList{"INSERT INTO recebimento_pagamentos (pagamento_id) VALUES ('p1')"}
        << "INSERT INTO recebimento_pagamentos (pagamento_id) VALUES ('p1')" << false;
    // The keys a and b differ, so the primary key is not what refuses the second row. Neither
    // insert gives id_pessoa, both get 0, and the unique index on type, channel, reference, month
    // and person finds them equal.
    QTest::newRow("aviso em envio repetido")
        << QStringList{"INSERT INTO avisos_enviando (chave, tipo, canal, referencia, competencia, criado_em) "
                       "VALUES ('a', 'lembrete', 'email', 'C-1', '2024-05', '2024-05-01 10:00:00')"}
        << "INSERT INTO avisos_enviando (chave, tipo, canal, referencia, competencia, criado_em) "
           "VALUES ('b', 'lembrete', 'email', 'C-1', '2024-05', '2024-05-01 10:00:01')"
        << false;
    // The same data with persons 3 and 4 is accepted: two payers of one reference can each have a
    // notice being sent at the same time.
    QTest::newRow("aviso em envio de outro pagador")
        << QStringList{"INSERT INTO avisos_enviando (chave, tipo, canal, referencia, competencia, criado_em, id_pessoa) "
                       "VALUES ('a', 'lembrete', 'email', 'C-1', '2024-05', '2024-05-01 10:00:00', 3)"}
        << "INSERT INTO avisos_enviando (chave, tipo, canal, referencia, competencia, criado_em, id_pessoa) "
           "VALUES ('b', 'lembrete', 'email', 'C-1', '2024-05', '2024-05-01 10:00:01', 4)"
        << true;
    QTest::newRow("documento sem contexto") << QStringList{}
                                            << "INSERT INTO documentos_emitidos (nome_arquivo) VALUES ('a.pdf')" << false;
    QTest::newRow("documento sem nome") << QStringList{}
                                        << "INSERT INTO documentos_emitidos (contexto) VALUES ('contrato')" << false;
    QTest::newRow("segundo anúncio do imóvel") << QStringList{"INSERT INTO anuncios (id_imovel) VALUES (1)"}
                                               << "INSERT INTO anuncios (id_imovel) VALUES (1)" << false;
    QTest::newRow("foto repetida no anúncio")
        << QStringList{"INSERT INTO anuncio_fotos (id_imovel, id) VALUES (1, '0123456789abcdef')"}
        << "INSERT INTO anuncio_fotos (id_imovel, id) VALUES (1, '0123456789abcdef')" << false;
    QTest::newRow("foto repetida na vistoria")
        << QStringList{"INSERT INTO vistoria_fotos (id_vistoria, id) VALUES (1, '0123456789abcdef')"}
        << "INSERT INTO vistoria_fotos (id_vistoria, id) VALUES (1, '0123456789abcdef')" << false;
    QTest::newRow("lançamento sem competência") << QStringList{}
                                                << "INSERT INTO lancamentos (id_pessoa) VALUES (1)" << false;
    // The code has 13 characters and the column is VARCHAR(12). SQLite does not apply the declared
    // length, so the text is stored whole; a database that did apply it would refuse or cut this
    // code.
    QTest::newRow("código longo aceito") << QStringList{}
                                         << "INSERT INTO lancamentos (competencia, id_pessoa, tipo) "
                                            "VALUES ('2024-05', 1, 'fundo_reserva')"
                                         << true;
}

void TstEsquema::restricoes()
{
    QFETCH(QStringList, antes);
    QFETCH(QString, sql);
    QFETCH(bool, aceita);
    BancoTeste banco;
    QVERIFY(banco.ok());
    for (const QString &s : antes)
        BancoTeste::exec(s);
    QSqlQuery q;
    // exec gives false for any error, including a misspelt column. In a new row with false, make
    // sure the statement is valid apart from the rule being tested, or it passes for the wrong
    // reason.
    QCOMPARE(q.exec(sql), aceita);
}

// The seeds go in together with the creation of the table. One that already exists, even empty, is
// left as it is; otherwise the items a user had deleted would come back at the next opening.
void TstEsquema::tabelaVaziaExistenteNaoRecebeSementes()
{
    BancoTeste banco(false);
    // The file gets the table from criar alone, without the statements in seguintes, and is marked
    // with the current version, so that the opening does not take it for an old database to be
    // updated.
    prepararArquivo(banco.caminhoDb(), {entrada(QStringLiteral("itens_cobranca"))->criar,
                                        QStringLiteral("PRAGMA user_version = %1").arg(DbLocal::versaoAtual)});
    QString erro;
    QVERIFY2(banco.reabrir(&erro), qPrintable(erro));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM itens_cobranca")), 0);
    // The table that was already there counts too: the opening creates the other 64.
    QCOMPARE(tabelasDaListaNoBanco(), 65);
}

// The statements in seguintes belong to the creation of the table, so an existing pessoas does not
// get its two indexes from an ordinary opening. To bring a new index to databases already in use,
// adding it to the list is not enough: it takes a version step or a check made at opening.
void TstEsquema::tabelaExistenteNaoGanhaIndice()
{
    BancoTeste banco(false);
    prepararArquivo(banco.caminhoDb(), {entrada(QStringLiteral("pessoas"))->criar,
                                        QStringLiteral("PRAGMA user_version = %1").arg(DbLocal::versaoAtual)});
    QString erro;
    QVERIFY2(banco.reabrir(&erro), qPrintable(erro));
    QVERIFY(!existe(QStringLiteral("index"), QStringLiteral("pessoas_nome")));
    QVERIFY(!existe(QStringLiteral("index"), QStringLiteral("pessoas_cpf_cnpj")));
    QVERIFY(existe(QStringLiteral("index"), QStringLiteral("imoveis_grupo")));
    // The 59 indexes of the list less the two of pessoas. The one on imoveis, checked just above,
    // shows that the tables created now still get theirs.
    QCOMPARE(indicesDaListaNoBanco(), 57);
    QCOMPARE(tabelasDaListaNoBanco(), 65);
}

// Creation is all or nothing. The tables that come before cfg_app in the list were already made
// when it failed, and they have to disappear, so that the next opening does not find half a schema
// and take those tables as existing ones.
void TstEsquema::falhaNaCriacaoDesfazTudo()
{
    // Um índice com o nome da última tabela faz o CREATE TABLE dela falhar.
    BancoTeste banco(false);
    prepararArquivo(banco.caminhoDb(), {QStringLiteral("CREATE TABLE apoio (x INTEGER)"),
                                        QStringLiteral("CREATE INDEX cfg_app ON apoio(x)"),
                                        QStringLiteral("PRAGMA user_version = %1").arg(DbLocal::versaoAtual)});
    QString erro;
    QVERIFY(!banco.reabrir(&erro));
    QVERIFY2(erro.startsWith(QLatin1String("Erro ao criar tabela cfg_app: ")), qPrintable(erro));
    QVERIFY2(erro.contains(QLatin1String("already an index named cfg_app")), qPrintable(erro));
    // The query does not leave out the sqlite_ names, so it also shows that sqlite_sequence, which
    // comes with the first AUTOINCREMENT table, was undone. The apoio table stays because it was
    // in the file before.
    QCOMPARE(nomes(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")),
             QStringList{QStringLiteral("apoio")});

    // Direto, sem texto de erro: o mesmo resultado
    QSqlDatabase db = QSqlDatabase::database();
    // The connection is still open after the failed opening, and the conflicting index is still
    // there. The call without the second argument covers a caller that does not ask for the error
    // text.
    QVERIFY(!criarEsquema(db));
    QCOMPARE(tabelasDaListaNoBanco(), 0);
}

// Covers a failure in the second phase of an entry, after its CREATE TABLE. SQLite does not accept
// an index on a view, and the message names the table instead of the index.
void TstEsquema::falhaNoIndiceDesfazTudo()
{
    // Uma visão no lugar de pessoas: o CREATE TABLE IF NOT EXISTS não faz nada e o índice falha.
    BancoTeste banco(false);
    prepararArquivo(banco.caminhoDb(), {QStringLiteral("CREATE VIEW pessoas AS SELECT 1 AS nome, 2 AS cpf_cnpj"),
                                        QStringLiteral("PRAGMA user_version = %1").arg(DbLocal::versaoAtual)});
    QString erro;
    QVERIFY(!banco.reabrir(&erro));
    QVERIFY2(erro.startsWith(QStringLiteral("Erro ao criar índice em pessoas: ")), qPrintable(erro));
    // meu_cadastro comes before pessoas in the list, so at least one table had been created when
    // the index failed. Zero here means it was undone as well.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'")), 0);
    QVERIFY(existe(QStringLiteral("view"), QStringLiteral("pessoas")));
}

// Reopening a database that is already current must not change it, not even to put back something
// that was taken out by hand.
void TstEsquema::segundaAberturaNaoMudaNada()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // O que os usuários mudaram nos itens fica como está
    BancoTeste::exec(QStringLiteral("UPDATE itens_cobranca SET nome = 'Aluguel mensal', ativo = 0 WHERE id = 1"));
    BancoTeste::exec(QStringLiteral("DELETE FROM itens_cobranca WHERE id = 13"));
    // This index is one of those the version steps bring. It is dropped in a database that already
    // has the current version, so it stays missing after reopening, as the last line of the test
    // expects.
    BancoTeste::exec(QStringLiteral("DROP INDEX lanc_pago"));

    // The picture has the definitions in sqlite_master, the items and the version number. The
    // indexes SQLite creates for keys have a NULL sql; without COALESCE the whole line would
    // become empty, and their names would be lost from the comparison.
    auto retrato = [] {
        return nomes(QStringLiteral("SELECT type || ' ' || name || ' ' || tbl_name || ' ' || COALESCE(sql, '') "
                                    "FROM sqlite_master ORDER BY type, name"))
               + nomes(QStringLiteral("SELECT id || nome || ativo FROM itens_cobranca ORDER BY id"))
               + QStringList{QString::number(DbLocal::versaoBanco())};
    };
    const QStringList antes = retrato();
    QString erro;
    QVERIFY2(banco.reabrir(&erro), qPrintable(erro));
    QCOMPARE(retrato(), antes);
    // The 13 seeded items less the one deleted above: the deletion survives the reopening.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM itens_cobranca")), 12);
    QVERIFY(!existe(QStringLiteral("index"), QStringLiteral("lanc_pago")));
}

// The database already has the current version here, so the column does not depend on a version
// step: the opening looks at the table itself and adds what is missing.
void TstEsquema::colunaGarantidaNaAbertura()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Um registro de atividades antigo, sem a coluna dados: a abertura a acrescenta
    BancoTeste::exec(QStringLiteral("DROP TABLE atividades"));
    BancoTeste::exec(QStringLiteral("CREATE TABLE atividades (id CHAR(32) PRIMARY KEY, em DATETIME DEFAULT '', login VARCHAR DEFAULT '', "
                                    "computador VARCHAR DEFAULT '', acao VARCHAR(10) DEFAULT '', tabela VARCHAR(40) DEFAULT '', "
                                    "registro INTEGER DEFAULT 0, rotulo VARCHAR DEFAULT '', colunas TEXT DEFAULT '')"));
    QString erro;
    QVERIFY2(banco.reabrir(&erro), qPrintable(erro));
    // ALTER TABLE ADD COLUMN puts the column at the end, and that is why last is enough to find
    // it. The same reading is used in the tests of the other columns added at opening.
    QCOMPARE(desenho(QStringLiteral("atividades")).last(), QStringLiteral("dados|TEXT|0|''|0"));
    QVERIFY2(banco.reabrir(&erro), qPrintable(erro)); // já tem: nada a fazer
    // Nine columns in the old table plus dados. A second opening that tried to add it again would
    // fail or change this number.
    QCOMPARE(desenho(QStringLiteral("atividades")).size(), 10);
}

// Os lançamentos de um banco de antes da marca da multa cobrada: a abertura acrescenta a coluna (0 nas linhas
// guardadas, que nunca tiveram a multa cobrada num parcial) e a captura das mudanças passa a levá-la para a rede
void TstEsquema::lancamentosGanhamAMultaCobrada()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Dropping a table also drops its indexes and its capture triggers. The opening therefore has
    // to create the triggers again, and with the new column in them.
    BancoTeste::exec(QStringLiteral("DROP TABLE lancamentos"));
    BancoTeste::exec(QStringLiteral("CREATE TABLE lancamentos (id INTEGER PRIMARY KEY AUTOINCREMENT, competencia CHAR(7) NOT NULL, "
                                    "id_pessoa INTEGER NOT NULL, id_imovel INTEGER DEFAULT 0, id_contrato INTEGER DEFAULT 0, "
                                    "id_cota INTEGER DEFAULT 0, tipo VARCHAR(12) NOT NULL DEFAULT 'aluguel', descricao VARCHAR "
                                    "DEFAULT '', valor DECIMAL(12,2) DEFAULT 0, vencimento DATE DEFAULT '', situacao VARCHAR(10) "
                                    "DEFAULT 'aberto', pago_em DATE DEFAULT '', valor_pago DECIMAL(12,2) DEFAULT 0, "
                                    "forma_pagamento VARCHAR(20) DEFAULT '', criado_em DATETIME DEFAULT '', id_encargo INTEGER "
                                    "DEFAULT 0, repassar INTEGER DEFAULT 1, id_origem INTEGER DEFAULT 0)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, valor, vencimento) "
                                    "VALUES (5, '2026-03', 1, 672.01, '2026-03-10')"));
    QString erro;
    QVERIFY2(banco.reabrir(&erro), qPrintable(erro));
    // The old table had 18 columns and the new one becomes the nineteenth, the number expected in
    // colunasPorTabela.
    QCOMPARE(desenho(QStringLiteral("lancamentos")).last(), QStringLiteral("multa_cobrada|INTEGER|0|0|0"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT multa_cobrada FROM lancamentos WHERE id = 5")).toInt(), 0);
    // The triggers exist even with the capture turned off; this value in sync_estado is what makes
    // them record. It is set after the reopening, so the insert below is the one that leaves a
    // change of type i for this table.
    BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO sync_estado (chave, valor) VALUES ('captura', '1')"));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, valor, vencimento, multa_cobrada) "
                                            "VALUES (6, '2026-03', 1, 374.25, '2026-03-20', 1)")));
    // The captured change holds the columns of the row as JSON. Reading 1, and not the default 0,
    // shows that the trigger takes the new column from the row that was inserted.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT json_extract(colunas, '$.multa_cobrada') FROM sync_mudancas "
                                              "WHERE tabela = 'lancamentos' AND operacao = 'i'"))
                 .toInt(),
             1);
}

// As chaves de envio dos avisos eram por grupo: a abertura acrescenta a pessoa e troca o índice único, sem
// perder as chaves guardadas; e o registro dos avisos ganha o índice das tentativas
void TstEsquema::chavesDeEnvioAntigasGanhamAPessoa()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Removing the table takes its current index along, and the two indexes of avisos_log are
    // dropped by hand, so the file is like an old one in both tables while its version number
    // stays current.
    BancoTeste::exec(QStringLiteral("DROP TABLE avisos_enviando"));
    BancoTeste::exec(QStringLiteral("DROP INDEX avisos_log_item"));
    BancoTeste::exec(QStringLiteral("DROP INDEX avisos_log_falhas"));
    BancoTeste::exec(QStringLiteral("CREATE TABLE avisos_enviando (chave VARCHAR(36) PRIMARY KEY, tipo VARCHAR(10) NOT NULL, "
                                    "canal VARCHAR(10) NOT NULL, referencia VARCHAR(20) NOT NULL, competencia CHAR(7) NOT NULL, "
                                    "criado_em DATETIME NOT NULL)"));
    BancoTeste::exec(QStringLiteral("CREATE UNIQUE INDEX avisos_enviando_item ON avisos_enviando(tipo, canal, referencia, competencia)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO avisos_enviando VALUES ('k1', 'lembrete', 'email', 'C-1', '2024-05', '2024-05-01 10:00:00')"));
    QString erro;
    QVERIFY2(banco.reabrir(&erro), qPrintable(erro));
    QCOMPARE(desenho(QStringLiteral("avisos_enviando")).last(), QStringLiteral("id_pessoa|INTEGER|0|0|0"));
    // The old index has to go, not just gain a companion: on type, channel, reference and month
    // alone, it would go on refusing a second person for the same reference.
    QVERIFY(!existe(QStringLiteral("index"), QStringLiteral("avisos_enviando_item")));
    QVERIFY(existe(QStringLiteral("index"), QStringLiteral("avisos_enviando_pessoa")));
    QVERIFY(existe(QStringLiteral("index"), QStringLiteral("avisos_log_item")));
    QVERIFY(existe(QStringLiteral("index"), QStringLiteral("avisos_log_falhas")));
    // The stored key survives and receives person 0, the default of the new column.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT chave || '|' || id_pessoa FROM avisos_enviando")).toString(), QStringLiteral("k1|0"));
    QSqlQuery q;
    // Equal to k1 in the four old columns and different in the person, 7 against 0, so it is
    // accepted. The insert has no column list and follows the order of the table, where id_pessoa
    // is last because it was added at the end.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO avisos_enviando VALUES ('k2', 'lembrete', 'email', 'C-1', '2024-05', '2024-05-01 10:00:00', 7)")));
    // Also person 7, with another key: now the five columns of the new index repeat and the row is
    // refused.
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO avisos_enviando VALUES ('k3', 'lembrete', 'email', 'C-1', '2024-05', '2024-05-01 10:00:00', 7)")));
    QVERIFY2(banco.reabrir(&erro), qPrintable(erro)); // já certo: nada a fazer
    // k1 and k2. The refused k3 left nothing behind, and the reopening neither lost nor repeated a
    // row.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM avisos_enviando")), 2);
}

// O registro dos avisos de um banco antigo ganha a coluna da causa; as linhas gravadas ficam, sem causa
void TstEsquema::registroDosAvisosGanhaACausa()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    BancoTeste::exec(QStringLiteral("DROP TABLE avisos_log"));
    BancoTeste::exec(QStringLiteral("CREATE TABLE avisos_log (id INTEGER PRIMARY KEY AUTOINCREMENT, data_hora DATETIME NOT NULL, "
                                    "tipo VARCHAR(10) NOT NULL, canal VARCHAR(10) NOT NULL, referencia VARCHAR(20) NOT NULL, "
                                    "competencia CHAR(7) NOT NULL, id_pessoa INTEGER DEFAULT 0, destino VARCHAR DEFAULT '', "
                                    "valor DECIMAL(12,2) DEFAULT 0, sucesso INTEGER DEFAULT 0, detalhe TEXT DEFAULT '', "
                                    "aviso_id VARCHAR(20) DEFAULT '')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO avisos_log (id, data_hora, tipo, canal, referencia, competencia, detalhe) "
                                    "VALUES (5, '2025-03-08 10:00:00', 'cobranca', 'email', 'C-1', '2025-02', 'Sem conexão')"));
    QString erro;
    QVERIFY2(banco.reabrir(&erro), qPrintable(erro));
    QCOMPARE(desenho(QStringLiteral("avisos_log")).last(), QStringLiteral("causa|VARCHAR(24)|0|''|0"));
    // The text after the bar is empty, but the column is not NULL: with a NULL, the whole
    // expression would be NULL and the detail would not appear either.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT detalhe || '|' || causa FROM avisos_log WHERE id = 5")).toString(),
             QStringLiteral("Sem conexão|"));
    QVERIFY2(banco.reabrir(&erro), qPrintable(erro)); // já tem: nada a fazer
    QCOMPARE(desenho(QStringLiteral("avisos_log")).size(), 13);
}

// Os ids provisórios do celular eram só (codigo, provisorio): o mesmo "p1" de um cômodo e de um item não cabiam
// juntos. A abertura refaz a tabela com o tipo na chave, sem perder as linhas (que ficam com o tipo vazio), e a
// segunda abertura não mexe mais nela
void TstEsquema::idsDoCelularGanhamOTipoNaChave()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // The file has the current version when the old table is put in it, so what makes the opening
    // rebuild the table is its shape and not the version number. SQLite has no command to change a
    // primary key, and so adding a column would not be enough.
    BancoTeste::exec(QStringLiteral("DROP TABLE vistoria_campo_ids"));
    BancoTeste::exec(QStringLiteral("CREATE TABLE vistoria_campo_ids (codigo VARCHAR(40) NOT NULL, provisorio VARCHAR(60) NOT NULL, "
                                    "id_real INTEGER NOT NULL, PRIMARY KEY (codigo, provisorio))"));
    BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_campo_ids VALUES ('c1', 'p1', 7), ('c1', 'p2', 8)"));
    QString erro;
    QVERIFY2(banco.reabrir(&erro), qPrintable(erro));
    // The number is written out here, while other tests compare with DbLocal::versaoAtual. Raising
    // the version of the schema means changing this line too.
    QCOMPARE(DbLocal::versaoBanco(), 19);
    QCOMPARE(desenho(QStringLiteral("vistoria_campo_ids")).last(), QStringLiteral("tipo|VARCHAR(10)|1|''|2"));
    // The inner ORDER BY fixes the order in which the rows are joined. Each one reads as
    // provisional id, real id and type, with nothing after the slash for the rows that came from
    // the old table.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(provisorio || '=' || id_real || '/' || tipo, ',') FROM "
                                              "(SELECT * FROM vistoria_campo_ids ORDER BY provisorio)")).toString(),
             QStringLiteral("p1=7/,p2=8/"));
    QSqlQuery q;
    // p1 already exists with an empty type, and now enters as item and as comodo: three rows with
    // the same code and provisional id, told apart by the type. The second p1 of type item, two
    // lines below, is refused even with another id_real.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO vistoria_campo_ids (codigo, tipo, provisorio, id_real) VALUES ('c1', 'item', 'p1', 9)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO vistoria_campo_ids (codigo, tipo, provisorio, id_real) VALUES ('c1', 'comodo', 'p1', 7)")));
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO vistoria_campo_ids (codigo, tipo, provisorio, id_real) VALUES ('c1', 'item', 'p1', 10)")));
    // This name must not be left in the file after the rebuild. It would also appear as a table
    // outside the list.
    QVERIFY(!existe(QStringLiteral("table"), QStringLiteral("vistoria_campo_ids_antiga")));
    // The definition is kept as text to be compared after the second opening. Together with the
    // count of 4, two old rows and two new ones, it shows that the table and its rows stayed as
    // they were.
    const QString desenhoAntes = BancoTeste::valor(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'vistoria_campo_ids'")).toString();
    QVERIFY2(banco.reabrir(&erro), qPrintable(erro));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_campo_ids")), 4);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'vistoria_campo_ids'")).toString(), desenhoAntes);
}

// Compares the two ways a database reaches the current schema: created now, or brought up from
// version 1. A step that forgets a column, or gives it another default, leaves installed databases
// different from new ones, and this is where it shows.
void TstEsquema::atualizadoIgualAoNovo()
{
    // The inner block closes the new database before the other one is prepared, since both use the
    // default connection. Just its picture is kept.
    QStringList novo;
    {
        BancoTeste banco;
        QVERIFY2(banco.ok(), qPrintable(banco.erro()));
        novo = retratoDoEsquema();
    }
    // Keeps the comparison from passing for nothing: two pictures that came out empty, or almost,
    // would also be equal.
    QVERIFY(novo.size() > 1000);

    // Um banco da versão 1: as tabelas sem o que os passos trazem, sem gatilhos
    BancoTeste banco(false);
    // The old database is made backwards: the whole current schema first, then what the version
    // steps bring is taken out. The capture triggers are not in listaDoEsquema, so the opening has
    // to create them.
    QStringList montar;
    for (const EntradaEsquema &e : listaDoEsquema())
        montar << e.criar << e.seguintes;
    // The indexes go before the columns, because SQLite refuses to drop a column that an index
    // uses. lanc_encargo, for instance, is on id_encargo, and nfse_notas_email is on
    // email_situacao.
    for (const char *indice : kIndicesDosPassos)
        montar << QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(indice));
    for (const auto &c : kColunasDosPassos)
        montar << QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(QLatin1String(c[0]), QLatin1String(c[1]));
    // The mark of version 1 is what makes the opening run the steps. With the current version in
    // its place, most of what was taken out above would have no step to bring it back.
    montar << QStringLiteral("PRAGMA user_version = 1");
    prepararArquivo(DbLocal::caminhoDb(), montar);

    QString erro;
    QVERIFY2(banco.reabrir(&erro), qPrintable(erro));
    QCOMPARE(DbLocal::versaoBanco(), DbLocal::versaoAtual);
    const QStringList atualizado = retratoDoEsquema();
    // A diferença, linha a linha, diz o que faltou ou sobrou
    QStringList faltam, sobram;
    for (const QString &l : novo)
        if (!atualizado.contains(l))
            faltam << l;
    for (const QString &l : atualizado)
        if (!novo.contains(l))
            sobram << l;
    QVERIFY2(faltam.isEmpty() && sobram.isEmpty(),
             qPrintable(QStringLiteral("faltam:\n") + faltam.join(QLatin1Char('\n')) + QStringLiteral("\nsobram:\n")
                        + sobram.join(QLatin1Char('\n'))));
    // The lists of differences ignore order and repetition, since they ask just whether a line
    // exists on the other side. This last comparison covers both, and the one before it gives a
    // readable message.
    QCOMPARE(atualizado, novo);
}

// Links the schema to the change capture: a synchronized table has to be in the list, exist in the
// database and have its triggers. A new table must be in SyncLocal::tabelasSincronizadas or in the
// list of local tables further down.
void TstEsquema::tabelasSincronizadasComGatilhos()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    const QStringList lista = nomesDaLista();
    const QStringList &sincronizadas = SyncLocal::tabelasSincronizadas();
    // The 56 synchronized tables and the 9 local ones below make up the 65 of the schema.
    QCOMPARE(sincronizadas.size(), 56);
    for (const QString &t : sincronizadas) {
        QVERIFY2(lista.contains(t), qPrintable(t));
        QVERIFY2(existe(QStringLiteral("table"), t), qPrintable(t));
        QVERIFY2(existe(QStringLiteral("trigger"), QStringLiteral("sync_%1_i").arg(t)), qPrintable(t));
        QVERIFY2(existe(QStringLiteral("trigger"), QStringLiteral("sync_%1_d").arg(t)), qPrintable(t));
        // An ordinary column is one outside the key and not a BLOB; without one, there is nothing
        // for an update trigger to record. In contrato_pessoas the three columns are the key, so
        // sync_contrato_pessoas_u must not exist, while the insert and delete triggers do.
        bool temColunaComum = false;
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(t)));
        while (q.next())
            temColunaComum = temColunaComum || (q.value(5).toInt() == 0 && q.value(2).toString() != QLatin1String("BLOB"));
        // The comparison works both ways: it fails when the update trigger is missing and also
        // when there is one on a table that should not have it.
        QCOMPARE(existe(QStringLiteral("trigger"), QStringLiteral("sync_%1_u").arg(t)), temColunaComum);
    }

    // As que ficam em cada computador
    QStringList locais;
    for (const QString &t : lista)
        if (!sincronizadas.contains(t))
            locais << t;
    // The parentheses around the QStringList are needed: QCOMPARE is a macro, and the commas
    // inside the braces would be taken as separators of its arguments. The order expected is that
    // of listaDoEsquema.
    QCOMPARE(locais, (QStringList{"vistoria_campo", "vistoria_campo_ids", "vistoria_campo_fotos", "avisos_enviando",
                                  "cfg_acesso", "cfg_app", "sync_arquivos_ok", "sync_arquivos_espera",
                                  "atividade_sessao"}));

    // O conteúdo do documento (BLOB) não viaja na mudança capturada
    SyncLocal::ligarCaptura(true);
    // The content has three bytes, the same number given in tamanho. The document needs a content
    // here, so that its absence from the captured change means it was left out and not that it was
    // NULL.
    BancoTeste::exec(QStringLiteral("INSERT INTO documentos_emitidos (id, contexto, id_registro, nome_arquivo, tamanho, "
                                    "conteudo, criado_em) VALUES (5, 'contrato', 1, 'a.pdf', 3, X'414243', '')"));
    const QString colunas =
        BancoTeste::valor(QStringLiteral("SELECT colunas FROM sync_mudancas WHERE tabela = 'documentos_emitidos'")).toString();
    QVERIFY2(colunas.contains(QLatin1String("\"nome_arquivo\":\"a.pdf\"")), qPrintable(colunas));
    // Not even the name of the column may appear. An empty value under that name could be taken by
    // whoever applies the change as the new content of the document.
    QVERIFY2(!colunas.contains(QLatin1String("conteudo")), qPrintable(colunas));
}

// documento_modelos can be created in two places, by the schema list and by
// ModelosDocumento::garantirTabela. The test drops the table and creates it again the second way,
// and a change made in just one of the two fails here.
void TstEsquema::modelosDocumentoComOMesmoDesenho()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    const QStringList daCriacao = desenho(QStringLiteral("documento_modelos"));
    const QString sqlDaCriacao =
        BancoTeste::valor(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'documento_modelos'")).toString();
    QCOMPARE(daCriacao.size(), 6);

    BancoTeste::exec(QStringLiteral("DROP TABLE documento_modelos"));
    QString erro;
    QVERIFY2(ModelosDocumento::garantirTabela(&erro), qPrintable(erro));
    QCOMPARE(desenho(QStringLiteral("documento_modelos")), daCriacao);
    // Compares the text of the CREATE as well as the columns. This is stricter than desenho and
    // also catches what table_info does not show, such as the AUTOINCREMENT of this table.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'documento_modelos'")).toString(),
             sqlDaCriacao);
}

// The class with Q_OBJECT is declared in this .cpp and not in a header, so the file generated by
// moc has to be included at the end, after the class is complete.
QTEST_MAIN(TstEsquema)
#include "tst_esquema.moc"
