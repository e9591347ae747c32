#include "informes/Dimob.h"

#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "banco/LeituraDireta.h"
#include "banco/SyncLocal.h"
#include "comuns/Dinheiro.h"
#include "comuns/Fmt.h"
#include "imoveis/Imoveis.h"
#include "imoveis/PartesDosDonos.h"
#include "informes/TaxasDoAno.h"
#include "usuarios/Usuarios.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {

// --- A tabela de municípios da Receita ---------------------------------------------------------------

struct Municipio
{
    QString uf;
    QString codigo;
    QString nome;
    QString nomeDobrado; // ascii(nome) em maiúsculas, feito uma vez na carga
    qint32 cepInicial = 0;
    qint32 cepFinal = 0;
    bool temFaixa = false; // a linha sem faixa entra só na busca pelo nome
};

QList<Municipio> &municipios()
{
    static QList<Municipio> lista;
    return lista;
}

void carregarMunicipios()
{
    QList<Municipio> &lista = municipios();
    if (!lista.isEmpty())
        return;
    QFile f(QStringLiteral(":/resources/dimob_municipios.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QList<Municipio> lidos;
    lidos.reserve(5600);
    while (!in.atEnd()) {
        const QString linha = in.readLine();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char('#')))
            continue;
        const QStringList p = linha.split(QLatin1Char(';'));
        if (p.size() < 5)
            continue;
        Municipio m;
        m.uf = p.at(0);
        m.codigo = p.at(1);
        m.nome = p.at(4);
        m.nomeDobrado = Dimob::ascii(m.nome).toUpper();
        bool okIni = false, okFim = false;
        m.cepInicial = p.at(2).toInt(&okIni);
        m.cepFinal = p.at(3).toInt(&okFim);
        if (!okIni)
            m.cepInicial = 0;
        if (!okFim)
            m.cepFinal = 0;
        m.temFaixa = okIni && okFim;
        lidos.append(m);
    }
    lista = std::move(lidos);
}

// Os dígitos do texto, cada um como o seu dígito ASCII (um dígito de outra escrita vale o mesmo número:
// o arquivo da Receita só leva ASCII)
QString digitos(const QString &texto)
{
    QString d;
    d.reserve(texto.size());
    for (const QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
        else if (c.unicode() >= 0x80 && c.category() == QChar::Number_DecimalDigit)
            d += QLatin1Char(char('0' + c.digitValue()));
    }
    return d;
}

// --- Os campos do arquivo ------------------------------------------------------------------------------

// N: os últimos `largura` caracteres, à direita, zeros à esquerda
QString campoNumerico(const QString &valor, int largura)
{
    const QString v = valor.size() > largura ? valor.right(largura) : valor;
    return v.rightJustified(largura, QLatin1Char('0'));
}

// A: ASCII simples, cortado, à esquerda, espaços à direita
QString campoTexto(const QString &valor, int largura)
{
    return Dimob::ascii(valor).left(largura).leftJustified(largura, QLatin1Char(' '));
}

// Só 0-9 e A-Z do texto em maiúsculas
QString alfanumerico(const QString &texto)
{
    QString r;
    const QString alto = texto.toUpper();
    r.reserve(alto.size());
    for (const QChar c : alto)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            r += c;
    return r;
}

// D (14): o CPF com três espaços depois; o resto cortado ou completado com espaços
QString campoDocumento(const QString &valor)
{
    const QString d = alfanumerico(valor);
    if (d.size() == 11)
        return d + QStringLiteral("   ");
    return d.left(14).leftJustified(14, QLatin1Char(' '));
}

bool documentoValido(const QString &texto)
{
    QString d;
    for (const QChar c : texto)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            d += c;
    if (d.size() == 14)
        return Fmt::validarCnpj(d);
    if (d.size() == 11)
        return Fmt::validarCpf(d);
    return false;
}

// Os centavos de um valor já arredondado; zero ou negativo vai 0 (os negativos já abateram os meses antes). Catorze
// dígitos, nunca cortado.
QString centavos(double valor)
{
    const qint64 c = Dinheiro::centavos(valor);
    return QString::number(c > 0 ? c : 0).rightJustified(14, QLatin1Char('0'));
}

// Cada mês negativo (em centavos) abate os meses antes dele, do mais recente ao mais antigo, e fica em zero; devolve o
// que nenhum mês antes cobriu
qint64 abaterNegativos(std::array<qint64, 12> &meses)
{
    qint64 semCobrir = 0;
    for (size_t m = meses.size(); m-- > 0;) {
        if (meses[m] >= 0)
            continue;
        qint64 falta = -meses[m];
        meses[m] = 0;
        for (size_t antes = m; antes-- > 0 && falta > 0;) {
            const qint64 abate = std::min(falta, std::max<qint64>(meses[antes], 0));
            meses[antes] -= abate;
            falta -= abate;
        }
        semCobrir += falta;
    }
    return semCobrir;
}

QString erroDeLeitura(const QString &oQue, const LeituraDireta &l)
{
    return QStringLiteral("Não foi possível ler %1: %2").arg(oQue, l.erro());
}

struct Pessoa
{
    QString nome;
    QString documento;
};

struct Dono
{
    QString nome;
    QString documento;
    double parte = 100;
    qint64 id = 0;
};

struct Contrato
{
    QString inicio;
    double taxa = 0;
    Imoveis::Endereco endereco; // o que vale: o da unidade ou, sem a rua, o do prédio
    QString descricao;          // como o programa nomeia o imóvel (para os avisos sem endereço)
};

} // namespace

QString Dimob::ascii(const QString &texto)
{
    const QString decomposto = texto.normalized(QString::NormalizationForm_KD);
    QString r;
    r.reserve(decomposto.size());
    for (const QChar c : decomposto) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        r += (c.unicode() >= 0x20 && c.unicode() <= 0x7e) ? c : QLatin1Char(' ');
    }
    return r.simplified();
}

QString Dimob::codigoMunicipio(const QString &cep, const QString &cidade, const QString &uf)
{
    carregarMunicipios();
    const QList<Municipio> &lista = municipios();
    const QString d = digitos(cep);
    if (d.size() == 8) {
        const qint32 valor = d.toInt();
        for (const Municipio &m : lista)
            if (m.temFaixa && m.cepInicial <= valor && valor <= m.cepFinal)
                return m.codigo;
    }
    const QString procurado = ascii(cidade).toUpper();
    const QString ufAlta = uf.toUpper();
    for (const Municipio &m : lista)
        if (m.uf == ufAlta && m.nomeDobrado == procurado)
            return m.codigo;
    return QString();
}

Dimob::Resultado Dimob::gerar(int ano, const QString &cpfResponsavel, bool retificadora, const QString &recibo)
{
    Resultado r;
    auto bloquear = [&r](const QString &erro) {
        r.erros = QStringList{erro};
        r.avisos.clear();
        r.arquivo.clear();
        r.locacoes = 0;
        return r;
    };

    // 1. O declarante
    QStringList ag;
    {
        LeituraDireta l(QStringLiteral("SELECT tipo_pessoa, nome, cpf_cnpj, endereco, nr, complemento, bairro, cep, cidade, uf "
                                       "FROM meu_cadastro ORDER BY id LIMIT 1"));
        const bool achou = l.proxima();
        if (l.falhou())
            return bloquear(erroDeLeitura(QStringLiteral("o Meu Cadastro"), l));
        if (!achou) {
            r.erros << QStringLiteral("Preencha o Meu Cadastro (Configurações).");
            return r;
        }
        for (int i = 0; i < 10; ++i)
            ag << l.texto(i);
    }
    const QString tipo = ag.at(0), nome = ag.at(1), cnpjTexto = ag.at(2), endereco = ag.at(3), nr = ag.at(4),
                  complemento = ag.at(5), bairro = ag.at(6), cep = ag.at(7), cidade = ag.at(8), ufTexto = ag.at(9);

    // 2 a 5. O que impede o arquivo, todos juntos
    const QString cnpj = alfanumerico(cnpjTexto);
    if (tipo != QLatin1String("PJ") || cnpj.size() != 14)
        r.erros << QStringLiteral("A DIMOB é da pessoa jurídica: o Meu Cadastro precisa ser de pessoa jurídica, com o CNPJ.");
    const QString cpf = digitos(cpfResponsavel);
    if (!Fmt::validarCpf(cpf))
        r.erros << QStringLiteral("Informe o CPF do responsável pela empresa perante a Receita (um CPF válido).");
    const QString numeroRecibo = digitos(recibo);
    if (retificadora && numeroRecibo.isEmpty())
        r.erros << QStringLiteral("Na retificadora, informe o número do recibo da declaração que está sendo corrigida.");
    const QString uf = ufTexto.toUpper();
    const QString codigo = codigoMunicipio(cep, cidade, uf);
    if (codigo.isEmpty() || uf.size() != 2)
        r.erros << QStringLiteral("Confira o CEP, a cidade e a UF do Meu Cadastro (o município não foi achado na tabela da Receita).");
    if (!r.erros.isEmpty())
        return r;

    // 6. O endereço do declarante
    QString enderecoAg = endereco.trimmed();
    if (!nr.trimmed().isEmpty())
        enderecoAg += QStringLiteral(", ") + nr.trimmed();
    for (const QString &parte : {complemento, bairro, cidade})
        if (!parte.trimmed().isEmpty())
            enderecoAg += QStringLiteral(" - ") + parte.trimmed();

    const QString anoTexto = QString::number(ano);
    QString texto;
    texto.reserve(1024);
    const QString fim = QStringLiteral("\r\n");

    // O cabeçalho e o R01
    texto += QStringLiteral("DIMOB") + QString(369, QLatin1Char(' ')) + fim;
    texto += QStringLiteral("R01") + campoNumerico(cnpj, 14) + anoTexto + (retificadora ? QStringLiteral("1") : QStringLiteral("0")) +
             campoNumerico(retificadora ? numeroRecibo : QString(), 10) + QStringLiteral("0") + campoNumerico(QString(), 8) +
             QStringLiteral("00") + campoTexto(nome, 60) + campoNumerico(cpf, 11) + campoTexto(enderecoAg, 120) + campoTexto(uf, 2) +
             campoNumerico(codigo, 4) + QString(30, QLatin1Char(' ')) + fim;

    // 7. O recebido no ano, por contrato e mês do pagamento
    // (com a base da taxa de administração: sem o 1º aluguel do contrato com taxa de intermediação, que paga a
    // intermediação; a comissão do mês é a taxa de administração e, no mês em que foi cobrada, a de intermediação)
    std::map<qint64, QMap<int, double>> recebido;
    QHash<qint64, QMap<int, double>> baseDaTaxa;
    {
        LeituraDireta l(TaxasDoAno::comPrimeiros()
                        + QStringLiteral("SELECT l.id_contrato, CAST(strftime('%m', l.pago_em) AS INTEGER), SUM(l.valor_pago), %1 "
                                         "FROM lancamentos l LEFT JOIN primeiros pr ON pr.contrato = l.id_contrato WHERE "
                                         "l.situacao = 'pago' AND l.id_contrato > 0 AND l.tipo IN ('aluguel', 'multa') AND "
                                         "l.pago_em BETWEEN ? AND ? GROUP BY l.id_contrato, 2")
                              .arg(TaxasDoAno::somaDaBase()));
        l.ligar(1, QStringLiteral("%1-01-01").arg(ano));
        l.ligar(2, QStringLiteral("%1-12-31").arg(ano));
        while (l.proxima()) {
            recebido[l.inteiro(0)][int(l.inteiro(1))] += l.numero(2);
            baseDaTaxa[l.inteiro(0)][int(l.inteiro(1))] += l.numero(3);
        }
        if (l.falhou())
            return bloquear(erroDeLeitura(QStringLiteral("os aluguéis do ano"), l));
    }
    QHash<qint64, TaxasDoAno::Intermediacao> intermediacoes;
    if (QString erro; !TaxasDoAno::intermediacoes(ano, &intermediacoes, &erro))
        return bloquear(QStringLiteral("Não foi possível ler as taxas de intermediação: ") + erro);

    // Os contratos e os imóveis, os inquilinos e os donos de todos eles, numa consulta cada
    std::vector<qint64> ids;
    ids.reserve(recebido.size());
    for (const auto &par : recebido)
        ids.push_back(par.first);
    const QString idsJson = DbLocal::listaJson(ids);
    QHash<qint64, Contrato> contratos;
    QHash<qint64, qint64> imovelDoContrato;
    std::vector<qint64> imoveis;
    {
        // A unidade de um prédio guarda o endereço no prédio: as colunas dos dois, e a regra do imóvel escolhe
        LeituraDireta l(QStringLiteral("SELECT c.id, c.inicio, c.taxa_adm_pct, i.id, i.identificacao, i.tipo, "
                                       "COALESCE(g.nome, ''), %1 FROM contratos c JOIN imoveis i ON i.id = c.id_imovel LEFT JOIN "
                                       "grupos g ON g.id = i.id_grupo WHERE c.id IN (SELECT value FROM json_each(?))")
                            .arg(Imoveis::colunasDoEndereco(QStringLiteral("i"), QStringLiteral("g"))));
        l.ligar(1, idsJson);
        while (l.proxima()) {
            Contrato c;
            c.inicio = l.texto(1);
            c.taxa = l.numero(2);
            auto parte = [&l](int k) { return l.texto(7 + k); };
            const Imoveis::Endereco daUnidade{parte(0), parte(1), parte(2), parte(3), parte(4), parte(5), parte(6)};
            c.endereco = Imoveis::enderecoEfetivo(daUnidade, {parte(7), parte(8), parte(9), parte(10), parte(11), parte(12), parte(13)});
            c.descricao = Imoveis::comporDescricao(l.texto(4), l.texto(5), l.texto(6), daUnidade.endereco, daUnidade.nr);
            contratos.insert(l.inteiro(0), c);
            imovelDoContrato.insert(l.inteiro(0), l.inteiro(3));
            imoveis.push_back(l.inteiro(3));
        }
        if (l.falhou())
            return bloquear(erroDeLeitura(QStringLiteral("os contratos"), l));
    }
    QHash<qint64, Pessoa> inquilinos; // o primeiro pelo nome de cada contrato
    {
        LeituraDireta l(QStringLiteral("SELECT cp.id_contrato, p.nome, p.cpf_cnpj FROM contrato_pessoas cp JOIN pessoas p ON p.id = "
                                       "cp.id_pessoa WHERE cp.papel = 'locatario' AND cp.id_contrato IN (SELECT value FROM "
                                       "json_each(?)) ORDER BY cp.id_contrato, p.nome"));
        l.ligar(1, idsJson);
        while (l.proxima())
            if (!inquilinos.contains(l.inteiro(0)))
                inquilinos.insert(l.inteiro(0), Pessoa{l.texto(1), l.texto(2)});
        if (l.falhou())
            return bloquear(erroDeLeitura(QStringLiteral("os inquilinos"), l));
    }
    std::sort(imoveis.begin(), imoveis.end());
    imoveis.erase(std::unique(imoveis.begin(), imoveis.end()), imoveis.end());
    QHash<qint64, QList<Dono>> donos;
    {
        LeituraDireta l(QStringLiteral("SELECT ip.id_imovel, p.nome, p.cpf_cnpj, ip.percentual, ip.id_pessoa FROM "
                                       "imovel_proprietarios ip JOIN pessoas p ON p.id = ip.id_pessoa WHERE ip.id_imovel IN "
                                       "(SELECT value FROM json_each(?)) ORDER BY ip.id_imovel, p.nome"));
        l.ligar(1, DbLocal::listaJson(imoveis));
        while (l.proxima())
            donos[l.inteiro(0)].append(Dono{l.texto(1), l.texto(2), PartesDosDonos::parte(l.numero(3)), l.inteiro(4)});
        if (l.falhou())
            return bloquear(erroDeLeitura(QStringLiteral("os proprietários"), l));
    }

    // 8. Uma locação por dono de cada contrato, em ordem do contrato
    int sequencia = 0;
    for (const auto &[idContrato, meses] : recebido) {
        const QString numero = SyncLocal::numeroVisivel(idContrato);
        const auto c = contratos.constFind(idContrato);
        if (c == contratos.constEnd()) {
            r.avisos << QStringLiteral("Contrato %1: o contrato ou o imóvel não foi achado (ficou de fora).").arg(numero);
            continue;
        }
        const Imoveis::Endereco &e = c->endereco;
        QStringList pedacos{e.endereco.trimmed() + (e.nr.trimmed().isEmpty() ? QString() : QStringLiteral(", ") + e.nr.trimmed())};
        if (!e.complemento.trimmed().isEmpty())
            pedacos << e.complemento.trimmed();
        if (!e.bairro.trimmed().isEmpty())
            pedacos << e.bairro.trimmed();
        const QString enderecoImovel = pedacos.join(QStringLiteral(" - "));
        // O aviso nomeia o imóvel: pelo endereço, ou pela descrição quando não há endereço nenhum
        const QString rotulo = QStringLiteral("Contrato %1 (%2)")
                                   .arg(numero, enderecoImovel.trimmed().isEmpty() ? c->descricao : enderecoImovel);

        if (numero.size() > 6)
            r.avisos << rotulo + QStringLiteral(": o número do contrato tem mais de 6 caracteres e vai cortado no arquivo (%1).")
                                     .arg(numero.left(6));
        const QDate inicio = QDate::fromString(c->inicio, QStringLiteral("yyyy-MM-dd"));
        if (!inicio.isValid())
            r.avisos << rotulo + QStringLiteral(": falta a data de início do contrato.");
        const QString cepImovel = digitos(e.cep);
        const QString ufImovel = e.uf.toUpper();
        const QString codigoImovel = codigoMunicipio(cepImovel, e.cidade, ufImovel);
        if (cepImovel.size() != 8 || codigoImovel.isEmpty() || ufImovel.size() != 2)
            r.avisos << rotulo + QStringLiteral(": confira o CEP, a cidade e a UF do imóvel.");

        const Pessoa inquilino = inquilinos.value(idContrato);
        if (inquilino.nome.isEmpty())
            r.avisos << rotulo + QStringLiteral(": o contrato não tem inquilino.");
        else if (!documentoValido(inquilino.documento))
            r.avisos << rotulo + QStringLiteral(": confira o CPF/CNPJ do inquilino ") + inquilino.nome + QStringLiteral(".");

        const QList<Dono> dosImovel = donos.value(imovelDoContrato.value(idContrato));
        if (dosImovel.isEmpty()) {
            r.avisos << rotulo + QStringLiteral(": o imóvel não tem proprietário cadastrado (ficou de fora).");
            continue;
        }
        double soma = 0;
        for (const Dono &d : dosImovel)
            soma += d.parte;
        if (!PartesDosDonos::somam100(soma))
            r.avisos << rotulo + QStringLiteral(": as partes dos proprietários não somam 100% (confira no imóvel).");

        // Os campos do contrato, iguais em todas as locações dele
        const QString docInquilino = campoDocumento(inquilino.documento); // 14 espaços sem inquilino
        const QString dataTexto = inicio.isValid() ? inicio.toString(QStringLiteral("ddMMyyyy")) : QStringLiteral("00000000");
        const QString depoisDosMeses = QStringLiteral("U") + campoTexto(enderecoImovel, 60) + campoNumerico(cepImovel, 8) +
                                       campoNumerico(codigoImovel, 4) + QString(20, QLatin1Char(' ')) + campoTexto(ufImovel, 2) +
                                       QString(10, QLatin1Char(' '));
        // As partes dos donos de cada mês somam o recebido inteiro (o centavo do arredondamento fica com um deles,
        // pela regra dos repasses e do informe)
        QList<Dinheiro::Peso> partes;
        partes.reserve(dosImovel.size());
        for (const Dono &d : dosImovel)
            partes.append({d.id, d.parte});
        QList<QList<double>> alugueisDoMes, basesDoMes;
        for (int m = 1; m <= 12; ++m) {
            alugueisDoMes.append(Dinheiro::repartir(meses.value(m, 0), partes));
            basesDoMes.append(Dinheiro::repartir(baseDaTaxa.value(idContrato).value(m, 0), partes));
        }
        const TaxasDoAno::Intermediacao intermediacao = intermediacoes.value(idContrato);
        const QList<double> intermediacaoDosDonos = Dinheiro::repartir(intermediacao.valor, partes);
        for (qsizetype k = 0; k < dosImovel.size(); ++k) {
            const Dono &d = dosImovel.at(k);
            if (!documentoValido(d.documento))
                r.avisos << rotulo + QStringLiteral(": confira o CPF/CNPJ do proprietário ") + d.nome + QStringLiteral(".");
            QString linha;
            linha.reserve(800);
            linha += QStringLiteral("R02") + campoNumerico(cnpj, 14) + anoTexto + campoNumerico(QString::number(++sequencia), 7);
            linha += campoDocumento(d.documento) + campoTexto(d.nome, 60);
            linha += docInquilino + campoTexto(inquilino.nome, 60);
            linha += campoTexto(numero.left(6), 6) + dataTexto;
            std::array<qint64, 12> alugueis{}, comissoes{};
            for (int m = 1; m <= 12; ++m) {
                alugueis[size_t(m - 1)] = Dinheiro::centavos(alugueisDoMes.at(m - 1).at(k));
                comissoes[size_t(m - 1)] = Dinheiro::centavos(
                    Dinheiro::arredondar(Dinheiro::arredondar(basesDoMes.at(m - 1).at(k) * c->taxa / 100.0)
                                         + (m == intermediacao.mes ? intermediacaoDosDonos.at(k) : 0)));
            }
            // O arquivo não leva valor negativo: o mês que devolveu mais do que recebeu (os dias pagos e não usados que o
            // acerto da rescisão devolve, do aluguel recebido num mês anterior) abate o que entrou nos meses antes dele, o
            // mais recente antes, e o ano fecha com o informe de rendimentos. O que nada no ano cobre fica de fora, dito
            const qint64 semCobrir = abaterNegativos(alugueis);
            abaterNegativos(comissoes);
            if (semCobrir > 0)
                r.avisos << rotulo + QStringLiteral(": o aluguel devolvido por %1 passa do recebido antes no ano (%2 ficaram de fora "
                                                    "do arquivo).")
                                         .arg(d.nome, Dinheiro::reais(double(semCobrir) / 100.0));
            for (int m = 0; m < 12; ++m)
                linha += centavos(double(alugueis[size_t(m)]) / 100.0) + centavos(double(comissoes[size_t(m)]) / 100.0) + centavos(0);
            linha += depoisDosMeses + fim;
            texto += linha;
            ++r.locacoes;
        }
    }

    // 10. O fim
    texto += QStringLiteral("T9") + QString(100, QLatin1Char(' ')) + fim;
    r.arquivo = texto.toLatin1();
    return r;
}

QString Dimob::cpfResponsavel() { return CfgApp::valor(QStringLiteral("dimob_cpf_responsavel")); }

bool Dimob::salvarCpfResponsavel(const QString &cpf, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("informe_ir"), 2, erro))
        return false;
    return CfgApp::salvar(QStringLiteral("dimob_cpf_responsavel"), cpf.trimmed(), erro);
}
