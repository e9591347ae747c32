/*
 * Creates the application's SQLite tables on an open connection and keeps older databases in step
 * with them, in a pass meant to run at each opening. criarEsquema reads which tables exist, builds
 * the absent ones from a static list, then goes in a fixed order through guaranteed columns,
 * columns that belong in a primary key, indexes, the users mark, and last the indexes that wait
 * for a column. Later steps name tables and columns that earlier ones put in place, so the order
 * matters. What each step guarantees is held in constant arrays, apart from the functions that
 * apply it. A failing step rolls back and returns false.
 */
#include "banco/Esquema.h"

#include "banco/Desenho.h"
#include "banco/ErroDoBanco.h"
#include "banco/Migracoes.h"
#include "banco/Transacao.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// O desenho de cada tabela fica aqui, na ordem de criação. Sem REFERENCES, CHECK nem FOREIGN KEY:
// cada subsistema cuida das suas referências ('' e 0 valem "sem valor"). Um banco antigo não
// ganha índice por aqui (trabalho dos passos de Migracoes); ganha só as colunas e os índices
// garantidos abaixo.
namespace {

// Each entry has three parts: the table name, its CREATE TABLE text, and the commands to run right
// after it (indexes, and the starting rows of itens_cobranca and atividade_sessao). These
// follow-up commands go with the creation of the table, so a starting row that was deleted does
// not come back at the next opening. Changing a text here does not alter a table that a database
// already has. For that, the change also needs a guaranteed column, key or index below, or a
// migration step.
QList<EntradaEsquema> montarLista()
{
    // Widths such as CHAR(7) are notes for the reader, since SQLite does not enforce them. DATE,
    // DATETIME and DECIMAL columns get numeric affinity: the text '10.50' is stored as the number
    // 10.5, while '' cannot be converted and stays text. The partial unique indexes of
    // contas_pagar follow the "no value" convention: two rows with id_recorrente 0 in the same
    // month are both accepted, two with id_recorrente 5 are not. A column with no DEFAULT, such as
    // mapa_x in lote_dados, starts as NULL, which keeps "not set" apart from 0.
    return {
        // 1. meu_cadastro
        {QStringLiteral("meu_cadastro"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS meu_cadastro ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "tipo_pessoa CHAR(2) DEFAULT 'PF', "
                        "nome VARCHAR DEFAULT '', "
                        "cpf_cnpj VARCHAR(18) DEFAULT '', "
                        "creci VARCHAR(20) DEFAULT '', "
                        "endereco VARCHAR DEFAULT '', "
                        "nr VARCHAR(10) DEFAULT '', "
                        "complemento VARCHAR DEFAULT '', "
                        "bairro VARCHAR DEFAULT '', "
                        "cep CHAR(10) DEFAULT '', "
                        "cidade VARCHAR DEFAULT '', "
                        "uf CHAR(2) DEFAULT '', "
                        "telefone VARCHAR(20) DEFAULT '', "
                        "celular VARCHAR(20) DEFAULT '', "
                        "email VARCHAR DEFAULT '', "
                        "inicio_uso DATE DEFAULT '', "
                        "id_sistema CHAR(12) DEFAULT '', "
                        "token_api VARCHAR DEFAULT '', "
                        "logotipo TEXT DEFAULT '', "
                        "pix_tipo VARCHAR(10) DEFAULT '', "
                        "pix_chave VARCHAR(80) DEFAULT '', "
                        "backup_nuvem_ativo INTEGER DEFAULT 0, "
                        "backup_chave_dados TEXT DEFAULT '', "
                        "backup_chaveiro_versao INTEGER DEFAULT 0, "
                        "backup_ultimo_hash VARCHAR DEFAULT '', "
                        "backup_ultimo_envio VARCHAR DEFAULT '')"),
         {}},
        // 2. pessoas
        {QStringLiteral("pessoas"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS pessoas ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "tipo_pessoa CHAR(2) DEFAULT 'PF', "
                        "nome VARCHAR NOT NULL DEFAULT '', "
                        "cpf_cnpj VARCHAR(18) DEFAULT '', "
                        "rg_ie VARCHAR(30) DEFAULT '', "
                        "nascimento DATE DEFAULT '', "
                        "estado_civil VARCHAR(20) DEFAULT '', "
                        "profissao VARCHAR DEFAULT '', "
                        "nacionalidade VARCHAR(30) DEFAULT 'brasileira', "
                        "endereco VARCHAR DEFAULT '', "
                        "nr VARCHAR(10) DEFAULT '', "
                        "complemento VARCHAR DEFAULT '', "
                        "bairro VARCHAR DEFAULT '', "
                        "cep CHAR(10) DEFAULT '', "
                        "cidade VARCHAR DEFAULT '', "
                        "uf CHAR(2) DEFAULT '', "
                        "telefone VARCHAR(20) DEFAULT '', "
                        "celular VARCHAR(25) DEFAULT '', "
                        "email VARCHAR DEFAULT '', "
                        "avisar_email INTEGER DEFAULT 1, "
                        "avisar_whats INTEGER DEFAULT 1, "
                        "observacoes TEXT DEFAULT '', "
                        "ativo INTEGER DEFAULT 1, "
                        "criado_em DATETIME DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS pessoas_nome ON pessoas(nome)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS pessoas_cpf_cnpj ON pessoas(cpf_cnpj)"),
         }},
        // 3. grupos
        {QStringLiteral("grupos"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS grupos ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "tipo VARCHAR(12) NOT NULL DEFAULT 'predio', "
                        "nome VARCHAR NOT NULL DEFAULT '', "
                        "cnpj VARCHAR(18) DEFAULT '', "
                        "endereco VARCHAR DEFAULT '', "
                        "nr VARCHAR(10) DEFAULT '', "
                        "complemento VARCHAR DEFAULT '', "
                        "bairro VARCHAR DEFAULT '', "
                        "cep CHAR(10) DEFAULT '', "
                        "cidade VARCHAR DEFAULT '', "
                        "uf CHAR(2) DEFAULT '', "
                        "id_sindico INTEGER DEFAULT 0, "
                        "dia_vencimento INTEGER DEFAULT 10, "
                        "observacoes TEXT DEFAULT '', "
                        "ativo INTEGER DEFAULT 1, "
                        "pix_tipo VARCHAR(10) DEFAULT '', "
                        "pix_chave VARCHAR(80) DEFAULT '')"),
         {}},
        // 4. imoveis
        {QStringLiteral("imoveis"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS imoveis ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_grupo INTEGER DEFAULT 0, "
                        "tipo VARCHAR(20) NOT NULL DEFAULT 'sala', "
                        "identificacao VARCHAR NOT NULL DEFAULT '', "
                        "endereco VARCHAR DEFAULT '', "
                        "nr VARCHAR(10) DEFAULT '', "
                        "complemento VARCHAR DEFAULT '', "
                        "bairro VARCHAR DEFAULT '', "
                        "cep CHAR(10) DEFAULT '', "
                        "cidade VARCHAR DEFAULT '', "
                        "uf CHAR(2) DEFAULT '', "
                        "area_m2 DECIMAL(12,2) DEFAULT 0, "
                        "quartos INTEGER DEFAULT 0, "
                        "suites INTEGER DEFAULT 0, "
                        "banheiros INTEGER DEFAULT 0, "
                        "vagas INTEGER DEFAULT 0, "
                        "mobiliado INTEGER DEFAULT 0, "
                        "salas INTEGER DEFAULT 0, "
                        "area_total_m2 DECIMAL(12,2) DEFAULT 0, "
                        "area_terreno_m2 DECIMAL(12,2) DEFAULT 0, "
                        "frente_m DECIMAL(10,2) DEFAULT 0, "
                        "situacao_obra VARCHAR(10) DEFAULT '', "
                        "obra_pct INTEGER DEFAULT 0, "
                        "entrega CHAR(7) DEFAULT '', "
                        "aceita VARCHAR DEFAULT '', "
                        "caracteristicas TEXT DEFAULT '', "
                        "latitude DECIMAL(10,7) DEFAULT 0, "
                        "longitude DECIMAL(10,7) DEFAULT 0, "
                        "id_captador INTEGER DEFAULT 0, "
                        "exclusividade_ate DATE DEFAULT '', "
                        "comissao_venda_pct DECIMAL(5,2) DEFAULT 0, "
                        "matricula VARCHAR(40) DEFAULT '', "
                        "inscricao_iptu VARCHAR(40) DEFAULT '', "
                        "fracao_ideal DECIMAL(12,6) DEFAULT 0, "
                        "observacoes TEXT DEFAULT '', "
                        "ativo INTEGER DEFAULT 1)"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS imoveis_grupo ON imoveis(id_grupo)"),
         }},
        // 5. imovel_proprietarios
        {QStringLiteral("imovel_proprietarios"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS imovel_proprietarios ("
                        "id_imovel INTEGER NOT NULL, "
                        "id_pessoa INTEGER NOT NULL, "
                        "percentual DECIMAL(6,2) DEFAULT 100, "
                        "PRIMARY KEY (id_imovel, id_pessoa))"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS imovel_proprietarios_pessoa ON imovel_proprietarios(id_pessoa)"),
         }},
        // 6. contratos
        {QStringLiteral("contratos"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS contratos ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_imovel INTEGER NOT NULL, "
                        "finalidade VARCHAR(12) DEFAULT 'residencial', "
                        "inicio DATE DEFAULT '', "
                        "fim DATE DEFAULT '', "
                        "prazo_meses INTEGER DEFAULT 12, "
                        "valor_aluguel DECIMAL(12,2) DEFAULT 0, "
                        "dia_vencimento INTEGER DEFAULT 10, "
                        "indice_reajuste VARCHAR(10) DEFAULT 'IGP-M', "
                        "mes_reajuste INTEGER DEFAULT 0, "
                        "ultimo_reajuste DATE DEFAULT '', "
                        "garantia_tipo VARCHAR(20) DEFAULT '', "
                        "garantia_descricao TEXT DEFAULT '', "
                        "garantia_valor DECIMAL(12,2) DEFAULT 0, "
                        "garantia_vence DATE DEFAULT '', "
                        "multa_atraso_pct DECIMAL(6,2) DEFAULT 10, "
                        "juros_mes_pct DECIMAL(6,2) DEFAULT 1, "
                        "taxa_adm_pct DECIMAL(5,2) DEFAULT 10, "
                        "forma_aluguel VARCHAR(12) DEFAULT 'vencido', "
                        "intermediacao_valor DECIMAL(12,2) DEFAULT 0, "
                        "id_corretor INTEGER DEFAULT 0, "
                        "corretor_pct DECIMAL(5,2) DEFAULT 0, "
                        "situacao VARCHAR(12) DEFAULT 'ativo', "
                        "encerrado_em DATE DEFAULT '', "
                        "observacoes TEXT DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS contratos_imovel ON contratos(id_imovel)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS contratos_situacao ON contratos(situacao)"),
         }},
        // 7. contrato_pessoas
        {QStringLiteral("contrato_pessoas"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS contrato_pessoas ("
                        "id_contrato INTEGER NOT NULL, "
                        "id_pessoa INTEGER NOT NULL, "
                        "papel VARCHAR(12) NOT NULL DEFAULT 'locatario', "
                        "PRIMARY KEY (id_contrato, id_pessoa, papel))"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS contrato_pessoas_pessoa ON contrato_pessoas(id_pessoa)"),
         }},
        // 8. assinaturas
        {QStringLiteral("assinaturas"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS assinaturas ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_documento INTEGER NOT NULL, "
                        "autentique_id VARCHAR(80) DEFAULT '', "
                        "nome VARCHAR DEFAULT '', "
                        "signatarios TEXT DEFAULT '', "
                        "total INTEGER DEFAULT 0, "
                        "assinados INTEGER DEFAULT 0, "
                        "situacao VARCHAR(12) DEFAULT 'aguardando', "
                        "teste INTEGER DEFAULT 0, "
                        "enviado_em DATETIME DEFAULT '', "
                        "conferido_em DATETIME DEFAULT '', "
                        "assinado_em DATETIME DEFAULT '', "
                        "id_documento_assinado INTEGER DEFAULT 0, "
                        "mensagem TEXT DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS assinaturas_documento ON assinaturas(id_documento)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS assinaturas_situacao ON assinaturas(situacao)"),
         }},
        // 9. vendas
        {QStringLiteral("vendas"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS vendas ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_imovel INTEGER NOT NULL, "
                        "id_comprador INTEGER DEFAULT 0, "
                        "valor DECIMAL(14,2) DEFAULT 0, "
                        "forma_pagamento VARCHAR(20) DEFAULT 'avista', "
                        "sinal_valor DECIMAL(14,2) DEFAULT 0, "
                        "etapa VARCHAR(12) DEFAULT 'proposta', "
                        "proposta_em DATE DEFAULT '', "
                        "aceita_em DATE DEFAULT '', "
                        "sinal_em DATE DEFAULT '', "
                        "contrato_em DATE DEFAULT '', "
                        "escritura_em DATE DEFAULT '', "
                        "concluida_em DATE DEFAULT '', "
                        "desistencia_em DATE DEFAULT '', "
                        "comissao_pct DECIMAL(5,2) DEFAULT 6, "
                        "comissao_paga_por VARCHAR(10) DEFAULT 'vendedor', "
                        "id_corretor INTEGER DEFAULT 0, "
                        "corretor_pct DECIMAL(5,2) DEFAULT 0, "
                        "comissao_recebida_em DATE DEFAULT '', "
                        "observacoes TEXT DEFAULT '', "
                        "criado_em DATETIME DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS vendas_etapa ON vendas(etapa)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS vendas_comissao ON vendas(comissao_recebida_em)"),
         }},
        // 10. venda_andamento
        {QStringLiteral("venda_andamento"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS venda_andamento ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_venda INTEGER NOT NULL, "
                        "em DATETIME DEFAULT '', "
                        "login VARCHAR DEFAULT '', "
                        "texto TEXT DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS venda_andamento_venda ON venda_andamento(id_venda)"),
         }},
        // 11. chamados
        {QStringLiteral("chamados"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS chamados ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_imovel INTEGER NOT NULL, "
                        "id_contrato INTEGER DEFAULT 0, "
                        "id_solicitante INTEGER DEFAULT 0, "
                        "aberto_em DATE DEFAULT '', "
                        "categoria VARCHAR(20) DEFAULT 'outros', "
                        "prioridade VARCHAR(10) DEFAULT 'normal', "
                        "descricao TEXT DEFAULT '', "
                        "situacao VARCHAR(12) DEFAULT 'aberto', "
                        "agendado_para DATE DEFAULT '', "
                        "prestador VARCHAR DEFAULT '', "
                        "concluido_em DATE DEFAULT '', "
                        "custo DECIMAL(12,2) DEFAULT 0, "
                        "quem_paga VARCHAR(12) DEFAULT 'proprietario', "
                        "id_lancamento INTEGER DEFAULT 0, "
                        "id_desconto INTEGER DEFAULT 0, "
                        "competencia_desconto CHAR(7) DEFAULT '', "
                        "criado_em DATETIME DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS chamados_situacao ON chamados(situacao)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS chamados_imovel ON chamados(id_imovel)"),
         }},
        // 12. chamado_andamento
        {QStringLiteral("chamado_andamento"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS chamado_andamento ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_chamado INTEGER NOT NULL, "
                        "em DATETIME DEFAULT '', "
                        "login VARCHAR DEFAULT '', "
                        "texto TEXT DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS chamado_andamento_chamado ON chamado_andamento(id_chamado)"),
         }},
        // 13. contrato_encargos
        {QStringLiteral("contrato_encargos"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS contrato_encargos ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_contrato INTEGER NOT NULL, "
                        "tipo VARCHAR(12) NOT NULL DEFAULT 'extra', "
                        "descricao VARCHAR DEFAULT '', "
                        "valor DECIMAL(12,2) DEFAULT 0, "
                        "inicio CHAR(7) DEFAULT '', "
                        "parcelas INTEGER DEFAULT 0, "
                        "repassar INTEGER DEFAULT 1)"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS contrato_encargos_contrato ON contrato_encargos(id_contrato)"),
         }},
        // 14. cotas
        {QStringLiteral("cotas"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS cotas ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_imovel INTEGER NOT NULL, "
                        "id_responsavel INTEGER NOT NULL, "
                        "calculo VARCHAR(10) DEFAULT 'fixo', "
                        "valor_fixo DECIMAL(12,2) DEFAULT 0, "
                        "ativo INTEGER DEFAULT 1)"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS cotas_imovel ON cotas(id_imovel)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS cotas_responsavel ON cotas(id_responsavel)"),
         }},
        // 15. lancamentos
        {QStringLiteral("lancamentos"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS lancamentos ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "competencia CHAR(7) NOT NULL, "
                        "id_pessoa INTEGER NOT NULL, "
                        "id_imovel INTEGER DEFAULT 0, "
                        "id_contrato INTEGER DEFAULT 0, "
                        "id_cota INTEGER DEFAULT 0, "
                        "tipo VARCHAR(12) NOT NULL DEFAULT 'aluguel', "
                        "descricao VARCHAR DEFAULT '', "
                        "valor DECIMAL(12,2) DEFAULT 0, "
                        "vencimento DATE DEFAULT '', "
                        "situacao VARCHAR(10) DEFAULT 'aberto', "
                        "pago_em DATE DEFAULT '', "
                        "valor_pago DECIMAL(12,2) DEFAULT 0, "
                        "forma_pagamento VARCHAR(20) DEFAULT '', "
                        "criado_em DATETIME DEFAULT '', "
                        "id_encargo INTEGER DEFAULT 0, "
                        "repassar INTEGER DEFAULT 1)"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS lanc_competencia ON lancamentos(competencia)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS lanc_encargo ON lancamentos(id_encargo, competencia)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS lanc_pessoa ON lancamentos(id_pessoa, situacao)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS lanc_contrato ON lancamentos(id_contrato, competencia)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS lanc_cota ON lancamentos(id_cota, competencia)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS lanc_imovel ON lancamentos(id_imovel)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS lanc_vencimento ON lancamentos(situacao, vencimento)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS lanc_pago ON lancamentos(situacao, pago_em)"),
         }},
        // 16. nfse_config
        {QStringLiteral("nfse_config"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS nfse_config ("
                        "id_grupo INTEGER PRIMARY KEY, "
                        "ambiente CHAR(1) DEFAULT '2', "
                        "certificado_arquivo TEXT DEFAULT '', "
                        "cod_municipio CHAR(7) DEFAULT '', "
                        "serie VARCHAR(5) DEFAULT '1', "
                        "proximo_teste INTEGER DEFAULT 1, "
                        "proximo_producao INTEGER DEFAULT 1, "
                        "descricao_modelo TEXT DEFAULT '', "
                        "ctrib_nac CHAR(6) DEFAULT '990501', "
                        "cst CHAR(3) DEFAULT '410', "
                        "c_class_trib CHAR(6) DEFAULT '410012')"),
         {}},
        // 17. nfse_prestador
        {QStringLiteral("nfse_prestador"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS nfse_prestador ("
                        "id_grupo INTEGER PRIMARY KEY, "
                        "inscricao_municipal VARCHAR(20) DEFAULT '', "
                        "op_simp_nac CHAR(1) DEFAULT '1', "
                        "reg_ap_trib_sn CHAR(1) DEFAULT '1', "
                        "reg_esp_trib CHAR(1) DEFAULT '0', "
                        "aliquota_iss VARCHAR(8) DEFAULT '', "
                        "p_tot_trib_sn VARCHAR(8) DEFAULT '')"),
         {}},
        // 18. nfse_notas
        {QStringLiteral("nfse_notas"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS nfse_notas ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_grupo INTEGER NOT NULL, "
                        "id_cota INTEGER NOT NULL, "
                        "id_pessoa INTEGER DEFAULT 0, "
                        "competencia CHAR(7) NOT NULL, "
                        "ambiente CHAR(1) NOT NULL, "
                        "valor DECIMAL(12,2) DEFAULT 0, "
                        "serie VARCHAR(5) DEFAULT '', "
                        "n_dps VARCHAR(15) DEFAULT '', "
                        "id_dps VARCHAR(45) DEFAULT '', "
                        "situacao VARCHAR(12) DEFAULT 'pendente', "
                        "mensagens TEXT DEFAULT '', "
                        "descricao TEXT DEFAULT '', "
                        "lancamentos TEXT DEFAULT '', "
                        "chave_acesso VARCHAR(50) DEFAULT '', "
                        "dps_xml TEXT DEFAULT '', "
                        "nfse_xml_gz_b64 TEXT DEFAULT '', "
                        "criado_em DATETIME DEFAULT '', "
                        "emitida_em DATETIME DEFAULT '', "
                        "cancelada_em DATETIME DEFAULT '', "
                        "cancelamento_motivo TEXT DEFAULT '', "
                        "cancelamento_xml_gz_b64 TEXT DEFAULT '', "
                        "email_situacao VARCHAR(10) DEFAULT '', "
                        "email_mensagem TEXT DEFAULT '', "
                        "email_enviado_em DATETIME DEFAULT '', "
                        "email_aviso_id VARCHAR(20) DEFAULT '', "
                        "email_prazo DATETIME DEFAULT '', "
                        "email_chave VARCHAR(36) DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS nfse_notas_comp ON nfse_notas(id_grupo, competencia, ambiente)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS nfse_notas_cota ON nfse_notas(id_cota)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS nfse_notas_email ON nfse_notas(email_situacao)"),
         }},
        // 19. avisos_log
        {QStringLiteral("avisos_log"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS avisos_log ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "data_hora DATETIME NOT NULL, "
                        "tipo VARCHAR(10) NOT NULL, "
                        "canal VARCHAR(10) NOT NULL, "
                        "referencia VARCHAR(20) NOT NULL, "
                        "competencia CHAR(7) NOT NULL, "
                        "id_pessoa INTEGER DEFAULT 0, "
                        "destino VARCHAR DEFAULT '', "
                        "valor DECIMAL(12,2) DEFAULT 0, "
                        "sucesso INTEGER DEFAULT 0, "
                        "detalhe TEXT DEFAULT '', "
                        "aviso_id VARCHAR(20) DEFAULT '', "
                        "causa VARCHAR(24) DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS avisos_log_data ON avisos_log(data_hora)"),
             // As tentativas de um aviso (grupo, mês, pessoa e canal), na ordem do tempo: "houve outra depois?"
             QStringLiteral("CREATE INDEX IF NOT EXISTS avisos_log_item ON avisos_log(referencia, competencia, id_pessoa, canal, data_hora)"),
             // As falhas recentes sem passar pelas tentativas que deram certo
             QStringLiteral("CREATE INDEX IF NOT EXISTS avisos_log_falhas ON avisos_log(data_hora) WHERE sucesso = 0"),
         }},
        // 20. avisos_controle
        {QStringLiteral("avisos_controle"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS avisos_controle ("
                        "tipo VARCHAR(10) NOT NULL, "
                        "referencia VARCHAR(20) NOT NULL, "
                        "competencia CHAR(7) NOT NULL, "
                        "ultimo_em DATETIME NOT NULL, "
                        "PRIMARY KEY (tipo, referencia, competencia))"),
         {}},
        // 21. repasses
        {QStringLiteral("repasses"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS repasses ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "competencia CHAR(7) NOT NULL, "
                        "id_contrato INTEGER NOT NULL, "
                        "id_pessoa INTEGER NOT NULL, "
                        "percentual DECIMAL(6,2) DEFAULT 100, "
                        "recebido DECIMAL(12,2) DEFAULT 0, "
                        "base_taxa DECIMAL(12,2) DEFAULT 0, "
                        "taxa_pct DECIMAL(5,2) DEFAULT 0, "
                        "taxa_valor DECIMAL(12,2) DEFAULT 0, "
                        "descontos DECIMAL(12,2) DEFAULT 0, "
                        "intermediacao DECIMAL(12,2) DEFAULT 0, "
                        "valor DECIMAL(12,2) DEFAULT 0, "
                        "repassado_em DATE DEFAULT '', "
                        "forma VARCHAR(20) DEFAULT '', "
                        "observacao TEXT DEFAULT '', "
                        "criado_em DATETIME DEFAULT '')"),
         {
             QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS repasses_item ON repasses(competencia, id_contrato, id_pessoa)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS repasses_dia ON repasses(repassado_em)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS repasses_dono ON repasses(id_contrato, id_pessoa, competencia)"),
         }},
        // 22. repasse_descontos
        {QStringLiteral("repasse_descontos"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS repasse_descontos ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "competencia CHAR(7) NOT NULL, "
                        "id_contrato INTEGER NOT NULL, "
                        "descricao VARCHAR(120) NOT NULL, "
                        "valor DECIMAL(12,2) DEFAULT 0, "
                        "criado_em DATETIME DEFAULT '', "
                        "tipo VARCHAR(12) DEFAULT 'outro')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS repasse_descontos_mes ON repasse_descontos(competencia, id_contrato)"),
         }},
        // 23. anuncios
        {QStringLiteral("anuncios"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS anuncios ("
                        "id_imovel INTEGER PRIMARY KEY, "
                        "situacao VARCHAR(10) DEFAULT 'rascunho', "
                        "titulo VARCHAR(120) DEFAULT '', "
                        "descricao TEXT DEFAULT '', "
                        "tipo VARCHAR(20) DEFAULT '', "
                        "finalidade VARCHAR(12) DEFAULT 'residencial', "
                        "valor_aluguel DECIMAL(12,2) DEFAULT 0, "
                        "valor_condominio DECIMAL(12,2) DEFAULT 0, "
                        "valor_iptu DECIMAL(12,2) DEFAULT 0, "
                        "aceita_animais INTEGER DEFAULT 0, "
                        "mostrar_endereco INTEGER DEFAULT 0, "
                        "negocio VARCHAR(14) DEFAULT 'aluguel', "
                        "valor_venda DECIMAL(14,2) DEFAULT 0, "
                        "pacote_venda VARCHAR(120) DEFAULT '', "
                        "id_corretor INTEGER DEFAULT 0, "
                        "corretor_creci VARCHAR(20) DEFAULT '', "
                        "destaque INTEGER DEFAULT 0, "
                        "codigo_ibge CHAR(7) DEFAULT '', "
                        "codigo VARCHAR(12) DEFAULT '', "
                        "url VARCHAR DEFAULT '', "
                        "situacao_servidor VARCHAR(20) DEFAULT '', "
                        "no_portal INTEGER DEFAULT 0, "
                        "motivo_fora_do_portal VARCHAR(40) DEFAULT '', "
                        "alterado_em DATETIME DEFAULT '', "
                        "enviado_em DATETIME DEFAULT '')"),
         {}},
        // 24. vistorias
        {QStringLiteral("vistorias"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS vistorias ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_contrato INTEGER NOT NULL, "
                        "tipo VARCHAR(14) NOT NULL DEFAULT 'entrada', "
                        "data DATE DEFAULT '', "
                        "vistoriador VARCHAR(120) DEFAULT '', "
                        "acompanhante VARCHAR(120) DEFAULT '', "
                        "leitura_agua VARCHAR(20) DEFAULT '', "
                        "leitura_luz VARCHAR(20) DEFAULT '', "
                        "leitura_gas VARCHAR(20) DEFAULT '', "
                        "chaves TEXT DEFAULT '', "
                        "observacoes TEXT DEFAULT '', "
                        "id_base INTEGER DEFAULT 0, "
                        "concluida INTEGER DEFAULT 0, "
                        "id_doc_comparativo INTEGER DEFAULT 0, "
                        "criado_em DATETIME DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS vistorias_contrato ON vistorias(id_contrato)"),
         }},
        // 25. vistoria_comodos
        {QStringLiteral("vistoria_comodos"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS vistoria_comodos ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_vistoria INTEGER NOT NULL, "
                        "ordem INTEGER DEFAULT 0, "
                        "nome VARCHAR(60) NOT NULL DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS vistoria_comodos_v ON vistoria_comodos(id_vistoria)"),
         }},
        // 26. vistoria_itens
        {QStringLiteral("vistoria_itens"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS vistoria_itens ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_comodo INTEGER NOT NULL, "
                        "ordem INTEGER DEFAULT 0, "
                        "nome VARCHAR(80) NOT NULL DEFAULT '', "
                        "estado VARCHAR(10) DEFAULT '', "
                        "observacao TEXT DEFAULT '', "
                        "valor_reparo DECIMAL(12,2) DEFAULT 0)"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS vistoria_itens_c ON vistoria_itens(id_comodo)"),
         }},
        // 27. contas_pagar
        {QStringLiteral("contas_pagar"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS contas_pagar ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "descricao VARCHAR(120) NOT NULL DEFAULT '', "
                        "id_pessoa INTEGER DEFAULT 0, "
                        "categoria VARCHAR(12) DEFAULT 'fornecedor', "
                        "vencimento DATE DEFAULT '', "
                        "valor DECIMAL(12,2) DEFAULT 0, "
                        "id_imovel INTEGER DEFAULT 0, "
                        "id_contrato INTEGER DEFAULT 0, "
                        "competencia CHAR(7) DEFAULT '', "
                        "descontar_repasse INTEGER DEFAULT 0, "
                        "id_desconto INTEGER DEFAULT 0, "
                        "chave_repasse VARCHAR(40) DEFAULT '', "
                        "id_recorrente INTEGER DEFAULT 0, "
                        "pago_em DATE DEFAULT '', "
                        "valor_pago DECIMAL(12,2) DEFAULT 0, "
                        "forma VARCHAR(20) DEFAULT '', "
                        "id_doc_comprovante INTEGER DEFAULT 0, "
                        "observacoes TEXT DEFAULT '', "
                        "criado_em DATETIME DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS contas_pagar_venc ON contas_pagar(pago_em, vencimento)"),
             QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS contas_pagar_rec ON contas_pagar(id_recorrente, competencia) WHERE id_recorrente > 0"),
             QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS contas_pagar_repasse ON contas_pagar(chave_repasse) WHERE chave_repasse <> ''"),
         }},
        // 28. contas_pagar_recorrentes
        {QStringLiteral("contas_pagar_recorrentes"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS contas_pagar_recorrentes ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "descricao VARCHAR(120) NOT NULL DEFAULT '', "
                        "id_pessoa INTEGER DEFAULT 0, "
                        "categoria VARCHAR(12) DEFAULT 'escritorio', "
                        "valor DECIMAL(12,2) DEFAULT 0, "
                        "dia INTEGER DEFAULT 10, "
                        "id_imovel INTEGER DEFAULT 0, "
                        "desde CHAR(7) DEFAULT '', "
                        "ate CHAR(7) DEFAULT '', "
                        "ativo INTEGER DEFAULT 1, "
                        "criado_em DATETIME DEFAULT '')"),
         {}},
        // 29. imovel_caracteristicas
        {QStringLiteral("imovel_caracteristicas"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS imovel_caracteristicas ("
                        "codigo VARCHAR(30) PRIMARY KEY, "
                        "nome VARCHAR(40) NOT NULL DEFAULT '', "
                        "ordem INTEGER DEFAULT 0, "
                        "ativo INTEGER DEFAULT 1)"),
         {}},
        // 30. portal_acessos
        {QStringLiteral("portal_acessos"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS portal_acessos ("
                        "id_acesso VARCHAR(40) PRIMARY KEY, "
                        "papel VARCHAR(10) NOT NULL DEFAULT 'inquilino', "
                        "id_pessoa INTEGER DEFAULT 0, "
                        "id_contrato INTEGER DEFAULT 0, "
                        "link TEXT DEFAULT '', "
                        "expira_em TEXT DEFAULT '', "
                        "criado_em DATETIME DEFAULT '', "
                        "revogado INTEGER DEFAULT 0)"),
         {}},
        // 31. chamados_portal
        {QStringLiteral("chamados_portal"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS chamados_portal ("
                        "id_chamado INTEGER PRIMARY KEY, "
                        "id_portal VARCHAR(40) DEFAULT '', "
                        "fotos TEXT DEFAULT '', "
                        "id_autorizacao VARCHAR(40) DEFAULT '', "
                        "autorizacao VARCHAR(14) DEFAULT '', "
                        "autorizacao_comentario TEXT DEFAULT '', "
                        "autorizacao_em DATETIME DEFAULT '', "
                        "ultima_situacao VARCHAR(20) DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS chamados_portal_id ON chamados_portal(id_portal)"),
         }},
        // 32. crm_interessados
        {QStringLiteral("crm_interessados"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS crm_interessados ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "nome VARCHAR(120) NOT NULL DEFAULT '', "
                        "celular VARCHAR(25) DEFAULT '', "
                        "email VARCHAR DEFAULT '', "
                        "contato_preferido VARCHAR(10) DEFAULT 'whatsapp', "
                        "origem VARCHAR(12) DEFAULT 'balcao', "
                        "negocio VARCHAR(14) DEFAULT 'aluguel', "
                        "etapa VARCHAR(10) DEFAULT 'novo', "
                        "id_corretor INTEGER DEFAULT 0, "
                        "id_pessoa INTEGER DEFAULT 0, "
                        "id_imovel_interesse INTEGER DEFAULT 0, "
                        "tipos VARCHAR DEFAULT '', "
                        "cidade VARCHAR DEFAULT '', "
                        "uf CHAR(2) DEFAULT '', "
                        "bairros VARCHAR DEFAULT '', "
                        "valor_min DECIMAL(14,2) DEFAULT 0, "
                        "valor_max DECIMAL(14,2) DEFAULT 0, "
                        "quartos INTEGER DEFAULT 0, "
                        "vagas INTEGER DEFAULT 0, "
                        "observacoes TEXT DEFAULT '', "
                        "motivo_perda VARCHAR(120) DEFAULT '', "
                        "consentimento_em DATETIME DEFAULT '', "
                        "consentimento_texto TEXT DEFAULT '', "
                        "id_servidor VARCHAR(40) DEFAULT '', "
                        "criado_em DATETIME DEFAULT '', "
                        "atualizado_em DATETIME DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS crm_interessados_etapa ON crm_interessados(etapa)"),
         }},
        // 33. crm_atividades
        {QStringLiteral("crm_atividades"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS crm_atividades ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_interessado INTEGER NOT NULL, "
                        "em DATETIME DEFAULT '', "
                        "tipo VARCHAR(10) DEFAULT 'nota', "
                        "descricao TEXT DEFAULT '', "
                        "id_imovel INTEGER DEFAULT 0, "
                        "agendado_para DATETIME DEFAULT '', "
                        "feito INTEGER DEFAULT 1, "
                        "login VARCHAR DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS crm_atividades_int ON crm_atividades(id_interessado)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS crm_atividades_agenda ON crm_atividades(feito, agendado_para)"),
         }},
        // 34. pessoas_pagamento
        {QStringLiteral("pessoas_pagamento"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS pessoas_pagamento ("
                        "id_pessoa INTEGER PRIMARY KEY, "
                        "fornecedor INTEGER DEFAULT 0, "
                        "servico VARCHAR(40) DEFAULT '', "
                        "pix_tipo VARCHAR(10) DEFAULT '', "
                        "pix_chave VARCHAR(80) DEFAULT '', "
                        "banco VARCHAR(60) DEFAULT '', "
                        "agencia VARCHAR(10) DEFAULT '', "
                        "conta VARCHAR(20) DEFAULT '', "
                        "titular VARCHAR(120) DEFAULT '', "
                        "titular_doc VARCHAR(18) DEFAULT '')"),
         {}},
        // 35. pessoa_papeis
        {QStringLiteral("pessoa_papeis"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS pessoa_papeis ("
                        "id_pessoa INTEGER NOT NULL, "
                        "papel VARCHAR(16) NOT NULL, "
                        "registro VARCHAR(30) DEFAULT '', "
                        "PRIMARY KEY (id_pessoa, papel))"),
         {}},
        // 36. lote_dados
        {QStringLiteral("lote_dados"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS lote_dados ("
                        "id_imovel INTEGER PRIMARY KEY, "
                        "quadra VARCHAR(10) DEFAULT '', "
                        "lote VARCHAR(10) DEFAULT '', "
                        "declividade_pct DECIMAL(6,2), "
                        "fundos_m DECIMAL(10,2) DEFAULT 0, "
                        "valor DECIMAL(14,2) DEFAULT 0, "
                        "situacao VARCHAR(12) DEFAULT 'disponivel', "
                        "reservado_ate DATE DEFAULT '', "
                        "id_interessado INTEGER DEFAULT 0, "
                        "observacoes TEXT DEFAULT '', "
                        "mapa_x REAL, "
                        "mapa_y REAL)"),
         {}},
        // 37. lote_contorno
        {QStringLiteral("lote_contorno"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS lote_contorno ("
                        "id_imovel INTEGER PRIMARY KEY, "
                        "pontos TEXT DEFAULT '')"),
         {}},
        // 38. loteamento_desenho
        {QStringLiteral("loteamento_desenho"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS loteamento_desenho ("
                        "id_grupo INTEGER PRIMARY KEY, "
                        "fundo TEXT DEFAULT '', "
                        "origem TEXT DEFAULT '', "
                        "alterado_em DATETIME DEFAULT '')"),
         {}},
        // 39. loteamento_planta
        {QStringLiteral("loteamento_planta"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS loteamento_planta ("
                        "id_grupo INTEGER PRIMARY KEY, "
                        "matricula VARCHAR(40) DEFAULT '', "
                        "imagem_b64 TEXT DEFAULT '', "
                        "largura INTEGER DEFAULT 0, "
                        "altura INTEGER DEFAULT 0, "
                        "alterado_em DATETIME DEFAULT '')"),
         {}},
        // 40. itens_cobranca
        {QStringLiteral("itens_cobranca"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS itens_cobranca ("
                        "id INTEGER PRIMARY KEY, "
                        "codigo VARCHAR(30) NOT NULL UNIQUE, "
                        "nome VARCHAR(60) NOT NULL DEFAULT '', "
                        "fica_com_proprietario INTEGER DEFAULT 1, "
                        "soma_nota_aluguel INTEGER DEFAULT 0, "
                        "base_taxa INTEGER DEFAULT 0, "
                        "ativo INTEGER DEFAULT 1, "
                        "ordem INTEGER DEFAULT 100, "
                        "alterado_em DATETIME DEFAULT '')"),
         {
             QStringLiteral("INSERT OR IGNORE INTO itens_cobranca (id, codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ordem) VALUES (1, 'aluguel', 'Aluguel', 1, 1, 1, 1)"),
             QStringLiteral("INSERT OR IGNORE INTO itens_cobranca (id, codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ordem) VALUES (2, 'condominio', 'Condomínio', 1, 0, 0, 2)"),
             QStringLiteral("INSERT OR IGNORE INTO itens_cobranca (id, codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ordem) VALUES (3, 'fundo_reserva', 'Fundo de reserva', 1, 0, 0, 3)"),
             QStringLiteral("INSERT OR IGNORE INTO itens_cobranca (id, codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ordem) VALUES (4, 'iptu', 'IPTU', 1, 0, 0, 4)"),
             QStringLiteral("INSERT OR IGNORE INTO itens_cobranca (id, codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ordem) VALUES (5, 'agua', 'Água', 1, 0, 0, 5)"),
             QStringLiteral("INSERT OR IGNORE INTO itens_cobranca (id, codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ordem) VALUES (6, 'luz', 'Luz', 1, 0, 0, 6)"),
             QStringLiteral("INSERT OR IGNORE INTO itens_cobranca (id, codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ordem) VALUES (7, 'gas', 'Gás', 1, 0, 0, 7)"),
             QStringLiteral("INSERT OR IGNORE INTO itens_cobranca (id, codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ordem) VALUES (8, 'seguro', 'Seguro incêndio', 0, 0, 0, 8)"),
             QStringLiteral("INSERT OR IGNORE INTO itens_cobranca (id, codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ordem) VALUES (9, 'fianca', 'Seguro locatício (fiança)', 0, 0, 0, 9)"),
             QStringLiteral("INSERT OR IGNORE INTO itens_cobranca (id, codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ordem) VALUES (10, 'despesa', 'Despesa com o imóvel', 1, 0, 0, 10)"),
             QStringLiteral("INSERT OR IGNORE INTO itens_cobranca (id, codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ordem) VALUES (11, 'servico', 'Serviço / assistência', 0, 0, 0, 11)"),
             QStringLiteral("INSERT OR IGNORE INTO itens_cobranca (id, codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ordem) VALUES (12, 'multa', 'Multa / juros', 1, 1, 1, 12)"),
             QStringLiteral("INSERT OR IGNORE INTO itens_cobranca (id, codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ordem) VALUES (13, 'extra', 'Outro', 1, 0, 0, 13)"),
         }},
        // 41. credito_config
        {QStringLiteral("credito_config"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS credito_config ("
                        "id INTEGER PRIMARY KEY, "
                        "operador VARCHAR(30) DEFAULT '', "
                        "produto_pf VARCHAR(10) DEFAULT '', "
                        "produto_pj VARCHAR(10) DEFAULT '', "
                        "ambiente VARCHAR(12) DEFAULT 'treinamento', "
                        "alterado_em DATETIME DEFAULT '')"),
         {}},
        // 42. credito_consultas
        {QStringLiteral("credito_consultas"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS credito_consultas ("
                        "id INTEGER PRIMARY KEY, "
                        "id_pessoa INTEGER NOT NULL, "
                        "fonte VARCHAR(10) DEFAULT 'spc', "
                        "documento VARCHAR(18) DEFAULT '', "
                        "tipo CHAR(1) DEFAULT 'F', "
                        "produto VARCHAR(10) DEFAULT '', "
                        "ambiente VARCHAR(12) DEFAULT '', "
                        "protocolo VARCHAR(30) DEFAULT '', "
                        "restricao INTEGER DEFAULT 0, "
                        "autorizacao_data DATE DEFAULT '', "
                        "autorizacao_forma VARCHAR(20) DEFAULT '', "
                        "usuario VARCHAR DEFAULT '', "
                        "consultado_em DATETIME DEFAULT '', "
                        "resposta_gz_b64 TEXT DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS credito_consultas_pessoa ON credito_consultas(id_pessoa)"),
         }},
        // 43. pessoa_foto
        {QStringLiteral("pessoa_foto"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS pessoa_foto ("
                        "id_pessoa INTEGER PRIMARY KEY, "
                        "foto_b64 TEXT DEFAULT '', "
                        "mostrar_no_site INTEGER DEFAULT 0, "
                        "alterado_em DATETIME DEFAULT '')"),
         {}},
        // 44. vistoria_campo
        {QStringLiteral("vistoria_campo"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS vistoria_campo ("
                        "id_vistoria INTEGER PRIMARY KEY, "
                        "codigo VARCHAR(40) NOT NULL DEFAULT '', "
                        "chave TEXT NOT NULL DEFAULT '', "
                        "link_base TEXT DEFAULT '', "
                        "expira_em TEXT DEFAULT '', "
                        "criado_em DATETIME DEFAULT '', "
                        "ultima_seq INTEGER DEFAULT 0)"),
         {}},
        // 45. vistoria_campo_ids: o tipo (cômodo ou item) está na chave, pois o celular pode dar o mesmo id
        // provisório aos dois; '' nas linhas de antes dele, que valem para os dois
        {QStringLiteral("vistoria_campo_ids"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS vistoria_campo_ids ("
                        "codigo VARCHAR(40) NOT NULL, "
                        "provisorio VARCHAR(60) NOT NULL, "
                        "id_real INTEGER NOT NULL, "
                        "tipo VARCHAR(10) NOT NULL DEFAULT '', "
                        "PRIMARY KEY (codigo, tipo, provisorio))"),
         {}},
        // 46. vistoria_campo_fotos
        {QStringLiteral("vistoria_campo_fotos"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS vistoria_campo_fotos ("
                        "codigo VARCHAR(40) NOT NULL, "
                        "arquivo VARCHAR(60) NOT NULL, "
                        "id_comodo INTEGER DEFAULT 0, "
                        "tem_arquivo INTEGER DEFAULT 0, "
                        "foto_entrada CHAR(16) DEFAULT '', "
                        "PRIMARY KEY (codigo, arquivo))"),
         {}},
        // 47. vistoria_fotos
        {QStringLiteral("vistoria_fotos"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS vistoria_fotos ("
                        "id_vistoria INTEGER NOT NULL, "
                        "id CHAR(16) NOT NULL, "
                        "id_comodo INTEGER DEFAULT 0, "
                        "ordem INTEGER DEFAULT 0, "
                        "criado_em DATETIME DEFAULT '', "
                        "id_foto_base CHAR(16) DEFAULT '', "
                        "PRIMARY KEY (id_vistoria, id))"),
         {}},
        // 48. vistoria_pares
        {QStringLiteral("vistoria_pares"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS vistoria_pares ("
                        "id_vistoria INTEGER NOT NULL, "
                        "foto_entrada CHAR(16) NOT NULL, "
                        "foto_saida CHAR(16) DEFAULT '', "
                        "resultado VARCHAR(8) DEFAULT '', "
                        "observacao TEXT DEFAULT '', "
                        "valor_reparo DECIMAL(12,2) DEFAULT 0, "
                        "semelhanca REAL DEFAULT -1, "
                        "PRIMARY KEY (id_vistoria, foto_entrada))"),
         {}},
        // 49. anuncio_fotos
        {QStringLiteral("anuncio_fotos"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS anuncio_fotos ("
                        "id_imovel INTEGER NOT NULL, "
                        "id CHAR(16) NOT NULL, "
                        "ordem INTEGER DEFAULT 0, "
                        "capa INTEGER DEFAULT 0, "
                        "criado_em DATETIME DEFAULT '', "
                        "PRIMARY KEY (id_imovel, id))"),
         {}},
        // 50. avisos_enviando
        {QStringLiteral("avisos_enviando"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS avisos_enviando ("
                        "chave VARCHAR(36) PRIMARY KEY, "
                        "tipo VARCHAR(10) NOT NULL, "
                        "canal VARCHAR(10) NOT NULL, "
                        "referencia VARCHAR(20) NOT NULL, "
                        "competencia CHAR(7) NOT NULL, "
                        "criado_em DATETIME NOT NULL, "
                        "id_pessoa INTEGER DEFAULT 0)"),
         {
             // Uma chave por aviso: cada pagador de um grupo dividido tem a sua
             QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS avisos_enviando_pessoa ON avisos_enviando(tipo, canal, referencia, competencia, id_pessoa)"),
         }},
        // 51. cfg_acesso
        {QStringLiteral("cfg_acesso"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS cfg_acesso ("
                        "id INTEGER PRIMARY KEY, "
                        "login VARCHAR DEFAULT '', "
                        "senha_hash VARCHAR DEFAULT '')"),
         {}},
        // 52. atividades
        {QStringLiteral("atividades"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS atividades ("
                        "id CHAR(32) PRIMARY KEY, "
                        "em DATETIME DEFAULT '', "
                        "login VARCHAR DEFAULT '', "
                        "computador VARCHAR DEFAULT '', "
                        "acao VARCHAR(10) DEFAULT '', "
                        "tabela VARCHAR(40) DEFAULT '', "
                        "registro INTEGER DEFAULT 0, "
                        "rotulo VARCHAR DEFAULT '', "
                        "colunas TEXT DEFAULT '', "
                        "dados TEXT DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS atividades_login ON atividades(login, em)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS atividades_acao ON atividades(acao, em)"),
         }},
        // 53. usuarios
        {QStringLiteral("usuarios"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS usuarios ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "login VARCHAR NOT NULL UNIQUE COLLATE NOCASE, "
                        "nome VARCHAR DEFAULT '', "
                        "senha_hash VARCHAR DEFAULT '', "
                        "administrador INTEGER DEFAULT 0, "
                        "ativo INTEGER DEFAULT 1, "
                        "publicar_anuncios INTEGER DEFAULT 0, "
                        "permissoes TEXT DEFAULT '{}', "
                        "criado_em DATETIME DEFAULT '')"),
         {}},
        // 54. contas_recebimento
        {QStringLiteral("contas_recebimento"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS contas_recebimento ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_grupo INTEGER NOT NULL DEFAULT 0, "
                        "nome VARCHAR DEFAULT '', "
                        "tipo VARCHAR(12) NOT NULL DEFAULT 'pix', "
                        "banco VARCHAR DEFAULT '', "
                        "pix_tipo VARCHAR(10) DEFAULT '', "
                        "pix_chave VARCHAR(80) DEFAULT '', "
                        "recebedor VARCHAR DEFAULT '', "
                        "cidade VARCHAR DEFAULT '', "
                        "conta_servidor VARCHAR(20) DEFAULT '', "
                        "padrao INTEGER DEFAULT 0, "
                        "ativo INTEGER DEFAULT 1)"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS contas_recebimento_grupo ON contas_recebimento(id_grupo)"),
         }},
        // 55. contrato_reajustes
        {QStringLiteral("contrato_reajustes"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS contrato_reajustes ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_contrato INTEGER NOT NULL, "
                        "data DATE NOT NULL, "
                        "indice VARCHAR(10) DEFAULT '', "
                        "percentual DECIMAL(8,4) DEFAULT 0, "
                        "periodo VARCHAR(40) DEFAULT '', "
                        "valor_anterior DECIMAL(12,2) DEFAULT 0, "
                        "valor_novo DECIMAL(12,2) DEFAULT 0, "
                        "criado_em DATETIME DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS reajustes_contrato ON contrato_reajustes(id_contrato)"),
         }},
        // 56. condominio_config
        {QStringLiteral("condominio_config"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS condominio_config ("
                        "id_grupo INTEGER PRIMARY KEY, "
                        "modo VARCHAR(10) NOT NULL DEFAULT 'fixa', "
                        "divisao VARCHAR(10) NOT NULL DEFAULT 'fracao', "
                        "fundo_reserva_pct DECIMAL(5,2) DEFAULT 0, "
                        "multa_pct DECIMAL(5,2) DEFAULT 2, "
                        "juros_mes_pct DECIMAL(5,2) DEFAULT 1, "
                        "cota_padrao DECIMAL(12,2) DEFAULT 0)"),
         {}},
        // 57. condominio_despesas
        {QStringLiteral("condominio_despesas"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS condominio_despesas ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id_grupo INTEGER NOT NULL, "
                        "competencia CHAR(7) NOT NULL, "
                        "categoria VARCHAR(40) DEFAULT '', "
                        "descricao VARCHAR DEFAULT '', "
                        "fornecedor VARCHAR DEFAULT '', "
                        "valor DECIMAL(12,2) DEFAULT 0, "
                        "vencimento DATE DEFAULT '', "
                        "pago_em DATE DEFAULT '', "
                        "forma_pagamento VARCHAR(20) DEFAULT '', "
                        "rateavel INTEGER DEFAULT 1, "
                        "observacoes TEXT DEFAULT '', "
                        "criado_em DATETIME DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS cond_desp_mes ON condominio_despesas(id_grupo, competencia)"),
         }},
        // 58. recebimento_cobrancas
        {QStringLiteral("recebimento_cobrancas"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS recebimento_cobrancas ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "referencia VARCHAR(40) NOT NULL, "
                        "competencia VARCHAR(7) DEFAULT '', "
                        "valor_centavos INTEGER NOT NULL, "
                        "conta_id VARCHAR(20) DEFAULT '', "
                        "ambiente VARCHAR(10) DEFAULT '', "
                        "idempotencia VARCHAR(64) NOT NULL UNIQUE, "
                        "cobranca_id VARCHAR(20) DEFAULT '', "
                        "status VARCHAR(40) DEFAULT '', "
                        "link VARCHAR(255) DEFAULT '', "
                        "link_expira_em VARCHAR(30) DEFAULT '', "
                        "criado_em DATETIME DEFAULT '', "
                        "atualizado_em DATETIME DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS receb_cob_ref ON recebimento_cobrancas(referencia, competencia)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS receb_cob_numero ON recebimento_cobrancas(cobranca_id)"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS receb_cob_status ON recebimento_cobrancas(status)"),
         }},
        // 59. recebimento_pagamentos
        {QStringLiteral("recebimento_pagamentos"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS recebimento_pagamentos ("
                        "pagamento_id VARCHAR(20) PRIMARY KEY, "
                        "cobranca_id VARCHAR(20) DEFAULT '', "
                        "referencia VARCHAR(40) DEFAULT '', "
                        "competencia VARCHAR(7) DEFAULT '', "
                        "valor_centavos INTEGER DEFAULT 0, "
                        "devolvido_centavos INTEGER DEFAULT 0, "
                        "ambiente VARCHAR(10) DEFAULT '', "
                        "pago_em VARCHAR(30) DEFAULT '', "
                        "situacao VARCHAR(30) DEFAULT '', "
                        "lancamentos VARCHAR DEFAULT '', "
                        "registrado_local_em DATETIME DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS receb_pag_situacao ON recebimento_pagamentos(situacao, pago_em)"),
         }},
        // 60. documento_modelos: mesmo texto de ModelosDocumento::garantirTabela (em comum), que a
        // cria onde falta; os dois têm de dar o mesmo desenho.
        {QStringLiteral("documento_modelos"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS documento_modelos ( id INTEGER PRIMARY KEY AUTOINCREMENT, nome VARCHAR NOT NULL, "
                        "contexto VARCHAR(12) NOT NULL DEFAULT '', html TEXT NOT NULL DEFAULT '', criado_em DATETIME DEFAULT '', "
                        "atualizado_em DATETIME DEFAULT '')"),
         {}},
        // 61. documentos_emitidos
        {QStringLiteral("documentos_emitidos"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS documentos_emitidos ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "contexto VARCHAR(12) NOT NULL, "
                        "id_registro INTEGER NOT NULL DEFAULT 0, "
                        "nome_arquivo VARCHAR NOT NULL, "
                        "tamanho INTEGER DEFAULT 0, "
                        "conteudo BLOB, "
                        "criado_em DATETIME DEFAULT '')"),
         {
             QStringLiteral("CREATE INDEX IF NOT EXISTS documentos_emitidos_registro ON documentos_emitidos(contexto, id_registro)"),
             // A lista da tela sem passar pelos bytes: criado_em vem depois de conteudo na linha, e sem este
             // índice o SQLite percorre as páginas de cada PDF para chegar à data
             QStringLiteral("CREATE INDEX IF NOT EXISTS documentos_emitidos_lista ON documentos_emitidos(id, contexto, criado_em, nome_arquivo)"),
         }},
        // 62. cfg_app
        {QStringLiteral("cfg_app"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS cfg_app ("
                        "chave VARCHAR(40) PRIMARY KEY, "
                        "valor TEXT DEFAULT '')"),
         {}},
        // 63 e 64. troca dos arquivos guardados entre os computadores da rede (ficam em cada um)
        {QStringLiteral("sync_arquivos_ok"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS sync_arquivos_ok (chave CHAR(64) PRIMARY KEY, em DATETIME DEFAULT '')"),
         {}},
        {QStringLiteral("sync_arquivos_espera"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS sync_arquivos_espera (chave CHAR(64) PRIMARY KEY, ate DATETIME DEFAULT '')"),
         {}},
        // 65. atividade_sessao: quem está usando, lido pelos gatilhos de auditoria; uma linha só
        {QStringLiteral("atividade_sessao"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS atividade_sessao (id INTEGER PRIMARY KEY, login VARCHAR DEFAULT '', "
                        "computador VARCHAR DEFAULT '', ativo INTEGER DEFAULT 0)"),
         {QStringLiteral("INSERT OR IGNORE INTO atividade_sessao (id) VALUES (1)")}},
    };
}

// Colunas que um banco antigo pode não ter e que nenhum passo de versão acrescenta: a passada
// do esquema as acrescenta onde faltam, a cada abertura.
const ColunaGarantida kColunasGarantidas[] = {
    {"atividades", "dados", "TEXT DEFAULT ''"},
    {"avisos_enviando", "id_pessoa", "INTEGER DEFAULT 0"},
    // Por que a tentativa não saiu, num código que dá para agrupar (as linhas antigas ficam com '')
    {"avisos_log", "causa", "VARCHAR(24) DEFAULT ''"},
    // Os créditos de um acerto da rescisão gravado por uma versão de antes, que a fatura e os avisos abatem (os de agora
    // se acertam no livro)
    {"contratos", "rescisao_creditos", "TEXT DEFAULT ''"},
    // O lançamento de que um restante foi separado no recebimento parcial (0: não é restante). Leva o
    // restante junto com o recebimento que o fez: um recebimento que não vale na rede leva o dele
    {"lancamentos", "id_origem", "INTEGER DEFAULT 0"},
    // 1: a multa deste lançamento já foi cobrada (o restante de um parcial atrasado, e o restante dele): rende só
    // os juros, desde o vencimento, que é o dia daquele pagamento. A multa de uma dívida é cobrada uma vez
    {"lancamentos", "multa_cobrada", "INTEGER DEFAULT 0"},
};

// Colunas que um banco antigo não tem e que fazem parte da chave primária: um ADD COLUMN não muda a chave, e a
// tabela é refeita pelo desenho da lista, com as linhas que tinha (a coluna nova com o seu padrão)
struct ChaveGarantida
{
    // Must be spelled as in the list, letter case included, because garantirChave looks for an
    // entry with this exact name to find the design to rebuild from. A name that the list does not
    // have ends in an error when the table exists and its key still lacks the column.
    const char *tabela;
    // Must be part of the PRIMARY KEY in the list's CREATE TABLE text. If it were not, the rebuilt
    // table would still fail the key test and would be rebuilt again at each pass. It also needs a
    // default, as tipo has with NOT NULL DEFAULT '', because the rows copied from a table without
    // the column bring no value for it.
    const char *coluna;
};
// A row can stay here for good: once the key is right, it costs one read of the table's columns
// per pass. A database created from the list already has the right key and passes the test at the
// first look, so the rebuild is work for old databases.
const ChaveGarantida kChavesGarantidas[] = {
    // O mesmo id provisório do celular para um cômodo e para um item: a chave era só (codigo, provisorio)
    {"vistoria_campo_ids", "tipo"},
};

// Índices que um banco antigo pode não ter (ou ter no desenho velho), feitos a cada abertura depois
// das colunas garantidas; cada comando não faz nada quando o banco já está certo.
const char *const kIndicesGarantidos[] = {
    // A chave de envio era por grupo sem a pessoa: o índice novo (que inclui o velho) toma o lugar dele
    "DROP INDEX IF EXISTS avisos_enviando_item",
    "CREATE UNIQUE INDEX IF NOT EXISTS avisos_enviando_pessoa ON avisos_enviando(tipo, canal, referencia, competencia, id_pessoa)",
    "CREATE INDEX IF NOT EXISTS avisos_log_item ON avisos_log(referencia, competencia, id_pessoa, canal, data_hora)",
    "CREATE INDEX IF NOT EXISTS avisos_log_falhas ON avisos_log(data_hora) WHERE sucesso = 0",
};

// Um usuário que já existiu aposenta o login único do primeiro acesso, também depois de as linhas de usuarios
// saírem todas (um lote da rede que as apaga): a marca fica em cfg_app, que é só deste computador e que lote
// nenhum toca. O gatilho a põe a cada usuário que entra (pela ficha, pelo primeiro acesso, pela rede); o banco
// de uma versão anterior que já tem usuários a ganha aqui
const char *const kMarcaDeUsuarios[] = {
    "CREATE TRIGGER IF NOT EXISTS usuarios_existiram AFTER INSERT ON usuarios BEGIN "
    "INSERT OR REPLACE INTO cfg_app (chave, valor) VALUES ('usuarios_existiram', '1'); END",
    "INSERT OR REPLACE INTO cfg_app (chave, valor) SELECT 'usuarios_existiram', '1' WHERE EXISTS (SELECT 1 FROM usuarios) "
    "AND NOT EXISTS (SELECT 1 FROM cfg_app WHERE chave = 'usuarios_existiram' AND valor = '1')",
};

// Índices garantidos que pedem uma coluna que um banco antigo pode ainda não ter (um passo de atualização a
// acrescenta depois desta passada): feitos só quando a coluna existe, e na abertura seguinte quando não existia
struct IndiceDeColuna
{
    const char *tabela;
    // The one column tested before the index is attempted. The others named in sql are taken as
    // present: repasses_dono also uses id_contrato and competencia, and if one of them were absent
    // the CREATE INDEX would fail and undo the whole pass. A new row therefore has to name the
    // column that an old database may lack.
    const char *coluna;
    // Runs in each pass that finds the column, so it must carry IF NOT EXISTS. That clause looks
    // at the index name alone: an index with the same name and other columns is left as it is. A
    // changed design needs a new name, in the way avisos_enviando_item gave way to
    // avisos_enviando_pessoa.
    const char *sql;
};
// Both indexes also stand, with the same text, among the follow-up commands of repasses in the
// list. A table created in this pass already has them when this array is walked, so the rows here
// do their work on tables that existed before. The two texts must stay equal, or new and old
// databases would have different indexes under one name.
const IndiceDeColuna kIndicesDeColuna[] = {
    // O fluxo de caixa lê os repasses do mês pelo dia em que foram feitos
    {"repasses", "repassado_em", "CREATE INDEX IF NOT EXISTS repasses_dia ON repasses(repassado_em)"},
    // O que um mês registrado deixou o dono devendo: o último repasse gravado de cada contrato e dono
    {"repasses", "id_pessoa", "CREATE INDEX IF NOT EXISTS repasses_dono ON repasses(id_contrato, id_pessoa, competencia)"},
};

} // namespace

// Hands out the one list by const reference, so a caller neither copies the entries nor changes
// them. It needs no connection and touches no database: it is the design as it should be, which
// criarEsquema walks in order and garantirChave searches by name.
const QList<EntradaEsquema> &listaDoEsquema()
{
    // A local static is built at the first call, and C++ guarantees that two threads arriving
    // together still build it once. Being const, the list does not reallocate afterwards, so the
    // pointer to an entry that garantirChave keeps while it works stays valid.
    static const QList<EntradaEsquema> lista = montarLista();
    return lista;
}

// Gives code outside this file a way to read an array that lives in the anonymous namespace and
// could not be named from there. criarEsquema goes through this same function, so a check made
// elsewhere and the pass itself work from the same rows.
QList<ColunaGarantida> colunasGarantidas()
{
    // std::begin and std::end take the bounds from the array itself, so a new row is picked up
    // with no count to update. The rows refer to string literals, which live as long as the
    // program, so the returned copy can be kept for any length of time.
    return QList<ColunaGarantida>(std::begin(kColunasGarantidas), std::end(kColunasGarantidas));
}

namespace {

// Refaz a tabela quando a coluna não está na chave primária dela; nada quando já está (ou a tabela não existe)
bool garantirChave(QSqlDatabase &db, const ChaveGarantida &c, QString *erro)
{
    // This name is used in three ways: bound to the query, compared with the entries of the list,
    // and written straight into the SQL of the rebuild without quotes. It therefore has to be a
    // plain identifier, which holds because it comes from the constants in kChavesGarantidas and
    // not from input.
    const QString tabela = QLatin1String(c.tabela);
    // One query object serves the whole function, first for reading the columns and then for the
    // rebuild. It works on the caller's connection, so its commands fall inside the transaction
    // that criarEsquema holds. This function does not roll back by itself: a caller must have a
    // transaction open and undo it when the result is false.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name, pk FROM pragma_table_info(?)"));
    q.addBindValue(tabela);
    // A table that does not exist is not a failure here: the query runs, gives no rows, and the
    // test on the empty list handles it. This branch is for an error of the database itself.
    // ErroDoBanco::texto gives the known SQLite codes a phrase for the user, and it cuts extended
    // codes to their low byte: 778 (SQLITE_IOERR_WRITE) & 0xff = 10, which is SQLITE_IOERR and
    // gets the disk phrase.
    if (!q.exec()) {
        *erro = ErroDoBanco::texto(q.lastError());
        // erro is written without a null test in this function, unlike in criarEsquema, so the
        // caller must pass a real string. criarEsquema passes its local detalhe and sets that text
        // inside a longer message.
        return false;
    }
    // The names that the table in this database really has, which may be fewer than in the list.
    // They do two jobs: an empty list means that there is no such table, and a filled one says
    // what to copy, so the copy does not ask the old table for a column it never had.
    QStringList colunas;
    bool naChave = false;
    // Goes through all the rows even after the wanted column turns up, because colunas has to be
    // complete. A name left out of it would not be copied, and its data would go away with the old
    // table at the last step of the rebuild.
    while (q.next()) {
        // value(0) is name and value(1) is pk, by their position in the SELECT above. Changing the
        // order there means changing the numbers here.
        colunas << q.value(0).toString();
        // The OR keeps an earlier hit, so the answer does not depend on where the column stands in
        // the table. Both halves of the test must hold: a tipo that exists outside the key has pk
        // 0 and still leads to a rebuild, in which its values are copied with the rest. The name
        // is compared exactly, letter case included, although SQLite itself ignores case in column
        // names.
        naChave = naChave || (q.value(0).toString() == QLatin1String(c.coluna) && q.value(1).toInt() > 0);
    }
    // Ends the read before the same object goes on to change the table. SQLite refuses to drop a
    // table while a SELECT is still pending on the connection, and reports it as locked.
    q.finish();
    // Two situations with nothing to do, both counted as success. An empty list means no table by
    // this name; from criarEsquema that is not expected for a table of the list, since its first
    // loop has already run. A true naChave is the usual one: a new database, or an old one rebuilt
    // in an earlier pass.
    if (colunas.isEmpty() || naChave)
        return true;
    // Points into the static list instead of copying the entry, and null stands for "not found".
    const EntradaEsquema *entrada = nullptr;
    // Uses the same list as criarEsquema, so a rebuilt table comes out with the same design as in
    // a new database. There is no break: a repeated name would let the last entry win, but table
    // names are not repeated in the list.
    for (const EntradaEsquema &e : listaDoEsquema())
        if (e.tabela == tabela)
            entrada = &e;
    // Reached when a row of kChavesGarantidas names a table that the database has and the list
    // does not. Without a design there is nothing to rebuild from, so the function stops here,
    // before the first command that would change the table. SQLite reported no error in this case,
    // which is why the reason is a fixed text.
    if (!entrada) {
        *erro = QStringLiteral("a tabela não está no desenho do banco");
        return false;
    }
    // The same names as colunas, in the same order, in the form in which the copy writes them into
    // its SQL.
    QStringList nomes;
    // Double quotes make SQLite read a name as an identifier even when it is also a keyword, such
    // as order or group. std::as_const makes the loop use the const iterators of the QStringList;
    // the non-const ones could detach a shared list and copy it for nothing.
    for (const QString &coluna : std::as_const(colunas))
        nomes << QLatin1Char('"') + coluna + QLatin1Char('"');
    // The name under which the old table waits during the rebuild: vistoria_campo_ids becomes
    // vistoria_campo_ids_antiga. No table with data of its own may have such a name, because the
    // first step drops whatever table is found under it.
    const QString antiga = tabela + QStringLiteral("_antiga");
    // Each command depends on the one before. The DROP clears a table left under the temporary
    // name, which would make the RENAME fail. The RENAME frees the real name; without it, the
    // CREATE TABLE IF NOT EXISTS in criar would find the old table and do nothing, and the key
    // would stay as it was. arg(tabela, antiga) fills %1 with the current name and %2 with the
    // temporary one.
    QStringList passos = {QStringLiteral("DROP TABLE IF EXISTS %1").arg(antiga),
                          QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(tabela, antiga), entrada->criar};
    // The list has no follow-up commands for vistoria_campo_ids, so for the present row of
    // kChavesGarantidas this adds no step. For a table that has some, they would run at this
    // point, between the creation of the new table and the copy of the old rows.
    passos << entrada->seguintes;
    // %2 appears twice and gets the same names both times, so values are matched by name and the
    // two tables may order their columns differently. With old columns codigo, provisorio and
    // id_real, the new rows take those three and tipo gets its default ''. Rows that were unique
    // by (codigo, provisorio) stay unique by (codigo, '', provisorio), so the copy does not
    // collide with the new key. The old table goes last, when its rows are already in the new one.
    passos << QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(tabela, nomes.join(QStringLiteral(", ")), antiga)
           << QStringLiteral("DROP TABLE %1").arg(antiga);
    // The steps are kept as separate commands because Qt's SQLite driver takes one statement per
    // exec call. A single text with semicolons between them would be refused.
    for (const QString &sql : std::as_const(passos)) {
        // The first failure ends the sequence, so the DROP of the old table is never reached when
        // the copy did not work. A column that the old table has and the list does not declare
        // shows up here, for instance: the INSERT names it, SQLite refuses, and its data is not
        // lost in silence.
        if (!q.exec(sql)) {
            *erro = ErroDoBanco::texto(q.lastError());
            return false;
        }
    }
    // The table now has its real name, the new key and the old rows, and the temporary one is
    // gone. All this still waits for the confirmation at the end of criarEsquema. In the next pass
    // naChave comes out true and the function stops before the rebuild.
    return true;
}

} // namespace

// Returns false after undoing the pass, with the reason in erro when the caller gave a pointer; a
// null erro is accepted and the reason is then lost. On success erro is not touched, so a text
// already in it stays there, and the caller has to go by the return value. The pass can be
// repeated on the same database: a second run finds the tables, columns, keys and indexes in place
// and leaves them as they are.
bool criarEsquema(QSqlDatabase &db, QString *erro)
{
    // Tudo numa transação só: uma falha no meio não deixa tabela criada por esta passada.
    Transacao transacao(db);
    // As tabelas que já existem, numa leitura só do sqlite_master; se a leitura falhar, segue
    // como se nenhuma existisse (o IF NOT EXISTS protege).
    const Desenho::Objetos existentes = Desenho::lerObjetos(db);
    // Runs the commands of this function that change the schema. It is declared after transacao,
    // so C++ destroys it first, and its last statement is released before transacao's own
    // destructor runs.
    QSqlQuery q(db);

    // First of the loops, because the ones below take the tables of the list as existing: the
    // guaranteed columns and indexes name them, and so does the trigger on usuarios. existentes is
    // a picture taken before the loop and is not refreshed as tables are created, which is enough
    // because a table appears once in the list.
    for (const EntradaEsquema &entrada : listaDoEsquema()) {
        // Tabela que já existe fica como está, com seus índices e linhas
        if (existentes.tabelas.contains(entrada.tabela))
            continue;

        // IF NOT EXISTS makes this succeed without effect on a table that is already there. A
        // false result therefore means that SQLite refused the command itself, for instance over a
        // locked database, a full disk or a mistake in the text.
        if (!q.exec(entrada.criar)) {
            // The two-argument arg fills both markers in one go, so a %1 or %2 that happened to be
            // in the database's own text would stay as plain text. Two chained arg calls could
            // take it for a marker.
            if (erro)
                *erro = QStringLiteral("Erro ao criar tabela %1: %2").arg(entrada.tabela, ErroDoBanco::texto(q.lastError()));
            // Takes back the tables created earlier in this loop too: in SQLite a CREATE TABLE or
            // CREATE INDEX belongs to the transaction just as an INSERT does. The next attempt
            // starts from the same database as this one did.
            transacao.desfazer();
            return false;
        }
        // Runs in the order of the entry, after the table exists. Besides indexes there are
        // starting rows, written with a fixed id and INSERT OR IGNORE: running the command for id
        // 1 of itens_cobranca twice still leaves a single 'aluguel' and keeps what the user may
        // have changed in it.
        for (const QString &sql : entrada.seguintes) {
            // These commands use IF NOT EXISTS or OR IGNORE, and a new one has to do the same.
            // They can meet a table that already exists when the read of sqlite_master failed and
            // existentes came back empty.
            if (!q.exec(sql)) {
                // The same message serves for a starting row that could not be inserted, not just
                // for an index. The table name says which entry of the list to look at, and the
                // rest is the reason given by the database.
                if (erro)
                    *erro = QStringLiteral("Erro ao criar índice em %1: %2").arg(entrada.tabela, ErroDoBanco::texto(q.lastError()));
                transacao.desfazer();
                // Leaves both loops and the function at once. A break would end the inner loop
                // alone, and the outer one would go on creating tables after the rollback.
                return false;
            }
        }
    }

    // Comes before the indexes because avisos_enviando_pessoa uses avisos_enviando.id_pessoa,
    // which an old database receives here. New databases need this loop as well: rescisao_creditos
    // in contratos, and id_origem and multa_cobrada in lancamentos, are in kColunasGarantidas and
    // not in the CREATE TABLE texts, so a table just created gets them here. The list that
    // colunasGarantidas() returns is a temporary, which the range-for keeps alive until the loop
    // ends.
    for (const ColunaGarantida &c : colunasGarantidas()) {
        // Declared inside the loop, so it starts empty for each column and cannot carry the text
        // of an earlier one. It also means that the helper gets a real string even when the caller
        // of criarEsquema passed a null erro.
        QString detalhe;
        // A definition in kColunasGarantidas has to suit ADD COLUMN: SQLite accepts neither
        // PRIMARY KEY nor UNIQUE there, and a NOT NULL column needs a default that is not NULL.
        // With a constant DEFAULT, rows written before the column existed read that value: an old
        // row of lancamentos has id_origem 0, which means that it is not the rest of another one.
        if (!garantirColuna(db, QLatin1String(c.tabela), QLatin1String(c.coluna), QLatin1String(c.definicao), &detalhe)) {
            // detalhe comes ready from the helper and goes in as it is. This text adds what the
            // helper's reason may not say: which column, and in which table.
            if (erro)
                *erro = QStringLiteral("Erro ao acrescentar a coluna %1 em %2: %3")
                            .arg(QLatin1String(c.coluna), QLatin1String(c.tabela), detalhe);
            // ADD COLUMN is also part of the transaction in SQLite, so the columns added by
            // earlier turns of this loop go away together with the new tables. The database is
            // left in its old design and not in a mix of the two.
            transacao.desfazer();
            return false;
        }
    }

    // The loop above has already added the guaranteed columns, and garantirChave copies the
    // columns that it finds in the table. A table named in both arrays must therefore also declare
    // those columns in its CREATE TABLE text; otherwise the rebuilt table would not have them and
    // the INSERT would fail. vistoria_campo_ids has no row in kColunasGarantidas, so the case does
    // not arise for it.
    for (const ChaveGarantida &c : kChavesGarantidas) {
        QString detalhe;
        // A true result covers three outcomes that need no distinction here: no such table, a key
        // that was already right, and a rebuild that went through.
        if (!garantirChave(db, c, &detalhe)) {
            // The failure can come from reading the columns, from a table without an entry in the
            // list, or from one of the rebuild commands. detalhe brings the reason but not the
            // step, so the table and the column are named here.
            if (erro)
                *erro = QStringLiteral("Erro ao pôr a coluna %1 na chave de %2: %3")
                            .arg(QLatin1String(c.coluna), QLatin1String(c.tabela), detalhe);
            // garantirChave returns as soon as a command fails and leaves its work half done, with
            // the old table possibly under its _antiga name. This rollback is what gives the table
            // its name and its rows back.
            transacao.desfazer();
            return false;
        }
    }

    // The order inside the array counts too: the old avisos_enviando_item goes before the index
    // that takes its place is made. A unique index cannot be built over repeated rows, so two rows
    // of avisos_enviando with equal tipo, canal, referencia, competencia and id_pessoa would make
    // the CREATE fail and undo the pass.
    for (const char *sql : kIndicesGarantidos) {
        // QLatin1String reads one byte as one character, so the commands in these arrays must stay
        // in plain ASCII. An accented letter saved in UTF-8 takes two bytes and would reach SQLite
        // as two other letters, 'ç' as 'Ã§'. The texts of the list can have accents because
        // QStringLiteral converts them properly.
        if (!q.exec(QLatin1String(sql))) {
            // The array holds whole commands and no separate index name, so the message gives just
            // the reason that came from the database.
            if (erro)
                *erro = QStringLiteral("Erro ao garantir um índice: %1").arg(ErroDoBanco::texto(q.lastError()));
            // DROP INDEX is undone along with the rest. If creating avisos_enviando_pessoa fails
            // after the old index was dropped, the old one is back after this call, and the table
            // does not lose its protection against repeated keys.
            transacao.desfazer();
            return false;
        }
    }

    // Needs usuarios and cfg_app, which the list loop has put in place. The trigger answers for
    // the users inserted from now on, and the INSERT ... SELECT for those already in the table.
    // The latter writes a row when usuarios has somebody and the mark with value '1' is not there;
    // with no users, or with the mark already set, its WHERE selects nothing, so an ordinary
    // opening does not write to cfg_app.
    for (const char *sql : kMarcaDeUsuarios) {
        // The trigger has semicolons between BEGIN and END but is a single statement for SQLite,
        // so one exec is enough. chave is the primary key of cfg_app, and INSERT OR REPLACE
        // therefore keeps one row 'usuarios_existiram' no matter how many users come in.
        if (!q.exec(QLatin1String(sql))) {
            if (erro)
                *erro = QStringLiteral("Erro ao guardar a marca dos usuários: %1").arg(ErroDoBanco::texto(q.lastError()));
            // A mark that cannot be written ends the pass instead of being skipped. Without it, a
            // database whose users were all deleted later would keep no trace that there had been
            // one, and the single login of the first access would look valid again.
            transacao.desfazer();
            return false;
        }
    }

    // Kept apart from kIndicesGarantidos because here an absent column is an expected state and
    // not an error. In that other loop, a CREATE INDEX over a column that does not exist yet would
    // fail and undo the whole pass.
    for (const IndiceDeColuna &i : kIndicesDeColuna) {
        // A query apart from q, made anew for each row. The lookup and the creation of the index
        // do not share an object, so the message below can tell which of the two failed and quote
        // the right error.
        QSqlQuery coluna(db);
        // The markers are filled in the order of the addBindValue calls, first the table and then
        // the column. Only existence matters, so the query selects a constant 1 and the answer is
        // whether a row comes back. name = ? compares exactly, letter case included, so the
        // spelling in kIndicesDeColuna has to be the one the table was created with.
        coluna.prepare(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"));
        coluna.addBindValue(QLatin1String(i.tabela));
        coluna.addBindValue(QLatin1String(i.coluna));
        // Kept apart from tem because "the lookup failed" and "the column is not there" must not
        // be confused: the first ends the pass, the second just skips the index.
        const bool ok = coluna.exec();
        // ok comes first, so next() is called only on a query that ran. ok true with tem false
        // means that the column does not exist in this database yet.
        const bool tem = ok && coluna.next();
        // next() fetched a row without running the statement to its end, so the read would stay
        // open on the connection while q creates the index. tem already holds the answer, and
        // nothing more is needed from this query.
        coluna.finish();
        // Fails when the lookup failed, or when the column exists and its index could not be made.
        // Take an old repasses without repassado_em: ok is true and tem is false, the && stops
        // before q.exec, and the loop goes on without an error. In a later pass, with the column
        // in place, tem is true and repasses_dia is created.
        if (!ok || (tem && !q.exec(QLatin1String(i.sql)))) {
            // ok says which query to quote. When it is true the lookup worked and the failure is
            // that of q; when it is false, q did not run in this turn and its lastError() would
            // speak of an earlier command.
            if (erro)
                *erro = QStringLiteral("Erro ao garantir um índice: %1").arg(ok ? ErroDoBanco::texto(q.lastError()) : ErroDoBanco::texto(coluna.lastError()));
            // Even a failure in this last loop undoes everything from the first table on. There is
            // no partial success to report: either the whole pass is confirmed below or the
            // database keeps its previous design.
            transacao.desfazer();
            return false;
        }
    }

    // The && tests ok() first, so confirmar() is called only when it is true. With ok() false the
    // block is skipped, this function attempts no confirmation, and the pass ends with true.
    if (transacao.ok() && !transacao.confirmar()) {
        // The error is taken from the connection, since the confirmation did not go through q. It
        // may come without a SQLite code, and ErroDoBanco::tipo then goes by the words: "database
        // or disk is full" still becomes the phrase about the full disk. It is read before
        // desfazer(), which could replace the connection's last error.
        if (erro)
            *erro = QStringLiteral("Erro ao confirmar criação das tabelas: %1").arg(ErroDoBanco::texto(db.lastError()));
        // A refused COMMIT can leave the transaction open, as SQLite does when it answers
        // SQLITE_BUSY. Without this call the new tables would stay pending, and later commands on
        // the connection would run inside that same transaction.
        transacao.desfazer();
        return false;
    }
    // Reached when no step failed. It does not promise that the indexes of kIndicesDeColuna exist:
    // one whose column was absent was passed over without a word and is made by a later pass.
    return true;
}
