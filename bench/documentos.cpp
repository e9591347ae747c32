// Medição da emissão de um documento: o "Contrato de locação residencial" que vem com o programa,
// preenchido com os valores de um contrato de verdade (ModelosDocumento::preencher) e feito PDF
// (ModelosDocumento::gerarPdf). O alvo é a emissão inteira bem abaixo de 100 ms: não há piso do
// sqlite3 aqui, o trabalho é todo de texto e de desenho.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_documentos [vezes]   (padrão 15)
#include "banco/DbLocal.h"
#include "comum/documentos/ModelosDocumento.h"
#include "documentos/ModelosPadrao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>

#include "apoio/Medida.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Times filling a stored contract template and rendering it to PDF, first separately and then back
// to back. The run sets up a throwaway data folder and database, configures the document engine,
// and only then looks the template up by name in its table. One fixed set of field values feeds
// each timed call, and the filled text kept from the first measurement is the input of the second.
// Each median is printed with a verdict against the limit below, held in microseconds like the
// timings. Missing the limit changes only the printed text, not the exit code.
const qint64 kAlvoUs = 100 * 1000;

// Mediana de `vezes` execuções, em microssegundos, depois de uma para aquecer
qint64 medianaUs(const std::function<void()> &f, int vezes)
{
    // This call is not recorded, so one-time costs of the first run stay out of the median; f runs
    // vezes + 1 times in total.
    f();
    std::vector<qint64> us;
    us.reserve(vezes);
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        us.push_back(t.nsecsElapsed() / 1000);
    }
    std::sort(us.begin(), us.end());
    // Needs at least one sample, which main ensures by never passing fewer than 3. With 15 samples
    // this picks index 7, the true middle; with an even count such as 150 it picks index 75, the
    // upper of the two middle values, without averaging.
    return us[us.size() / 2];
}

QString contraOAlvo(qint64 us)
{
    // The comparison is strict: 99999 µs gives "ok", while exactly 100000 µs gives "ACIMA".
    return QStringLiteral("(alvo < %1 ms: %2)")
        .arg(kAlvoUs / 1000)
        .arg(us < kAlvoUs ? QStringLiteral("ok") : QStringLiteral("ACIMA"));
}

// Os valores de um contrato como o provedor os dá: dois locadores, um locatário e um fiador
// qualificados (HTML), o imóvel, as cláusulas e o último reajuste, e os dados da imobiliária
QMap<QString, QString> valoresDeUmContrato()
{
    // The amounts in words are computed from cents, so 285000 has to stay in step with "2.850,00"
    // and 297455 with "2.974,55". The new rent is the old one plus 4,37%: 2850 × 1.0437 =
    // 2974.545, rounded to 2974.55.
    return {
        {"locador_nome", "Maria Aparecida Fontoura e João Carlos Fontoura"},
        {"locador_qualificacao",
         "<b>Maria Aparecida Fontoura</b>, brasileira, casada, médica, CPF 123.456.789-00, RG 4.567.890, residente em "
         "Rua Padre Anchieta, 1520, ap. 802 - Bigorrilho - Curitiba/PR - CEP 80730-000; <b>João Carlos Fontoura</b>, "
         "brasileiro, casado, engenheiro civil, CPF 987.654.321-00, RG 7.654.321, residente em Rua Padre Anchieta, "
         "1520, ap. 802 - Bigorrilho - Curitiba/PR - CEP 80730-000"},
        {"locatario_nome", "Ana Beatriz Lopes de Souza"},
        {"locatario_qualificacao",
         "<b>Ana Beatriz Lopes de Souza</b>, brasileira, solteira, analista de sistemas, CPF 321.654.987-11, RG "
         "12.345.678-9, residente em Avenida Sete de Setembro, 3146, casa 2 - Centro - Curitiba/PR - CEP 80230-010"},
        {"fiador_nome", "Roberto Lopes de Souza"},
        {"fiador_qualificacao",
         "<b>Roberto Lopes de Souza</b>, brasileiro, viúvo, aposentado, CPF 111.222.333-44, RG 3.210.987, residente em "
         "Rua XV de Novembro, 87 - Centro - Ponta Grossa/PR - CEP 84010-020"},
        {"imovel_descricao", "Apartamento 304 do Edifício Jardim Botânico (apartamento)"},
        {"imovel_endereco", "Rua Engenheiro Ostoja Roguski, 690, ap. 304 - Jardim Botânico - Curitiba/PR - CEP 80210-390"},
        {"imovel_cidade", "Curitiba/PR"},
        {"imovel_matricula", "45.678 do 2º Registro de Imóveis de Curitiba"},
        {"imovel_iptu", "32.108.045.0012"},
        {"contrato_numero", "2-158"},
        {"contrato_finalidade", "residencial"},
        {"contrato_inicio", "01/03/2026"},
        {"contrato_fim", "28/02/2029"},
        {"contrato_prazo_meses", "36"},
        {"contrato_valor", "2.850,00"},
        {"contrato_valor_extenso", ModelosDocumento::valorPorExtenso(285000)},
        {"contrato_dia_vencimento", "10"},
        {"contrato_indice", "IGP-M"},
        {"contrato_multa", "10,00"},
        {"contrato_juros", "1,00"},
        {"contrato_garantia", "fiador: fiança prestada pelo fiador acima qualificado, com renúncia ao benefício de ordem"},
        {"reajuste_data", "01/03/2027"},
        {"reajuste_indice", "IGP-M"},
        {"reajuste_percentual", "4,37"},
        {"reajuste_periodo", "02/2026 a 01/2027"},
        {"reajuste_valor_anterior", "2.850,00"},
        {"reajuste_valor_novo", "2.974,55"},
        {"reajuste_valor_novo_extenso", ModelosDocumento::valorPorExtenso(297455)},
        {"eu_nome", "Imobiliária Araucária Ltda."},
        {"eu_documento", "12.345.678/0001-90"},
        {"eu_creci", "J-04567"},
        {"eu_telefone", "(41) 3333-4444"},
        {"eu_email", "contato@araucariaimoveis.com.br"},
        {"eu_endereco", "Rua Comendador Araújo, 143, sala 1201 - Centro - Curitiba/PR - CEP 80420-000"},
        {"data_hoje", "02/03/2026"},
        {"data_hoje_extenso", "2 de março de 2026"},
        {"cidade_data", "Curitiba, 2 de março de 2026"},
    };
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt reads the platform when QApplication is constructed, so this has to come first. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before app, so it is destroyed after it; the folder is removed on the early returns
    // too.
    QTemporaryDir pasta;
    // Configurações do usuário numa pasta temporária: a medição não mexe nas de verdade
    qputenv("XDG_CONFIG_HOME", pasta.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 3, as are 1, 2 and negative values.
    const int vezes = std::max(3, argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 15);
    DbLocal::usarPastaDeDados(pasta.path());
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }

    // O motor configurado no que a emissão usa; o modelo sai da tabela, como no diálogo de emissão
    ModelosDocumento::Produto produto;
    produto.nome = QStringLiteral("tarvelo");
    produto.criarModelosPadrao = ModelosPadrao::criarModelosPadrao;
    // Names the fields whose values carry markup; of these, only the locador, locatario and fiador
    // ones have a value in this run.
    produto.camposHtml = {QStringLiteral("locador_qualificacao"),  QStringLiteral("locatario_qualificacao"),
                          QStringLiteral("fiador_qualificacao"),   QStringLiteral("pessoa_qualificacao"),
                          QStringLiteral("pessoa_debitos_lista"),  QStringLiteral("vendedor_qualificacao"),
                          QStringLiteral("comprador_qualificacao")};
    produto.novoId = [](const QString &tabela) { return DbLocal::novoId(tabela); };
    ModelosDocumento::configurar(produto);
    ModelosDocumento::garantirTabela();
    QString modelo;
    // The name must match exactly, accents included. The loop does not stop at a match, so with
    // duplicate names the last one listed is used.
    for (const ModelosDocumento::Modelo &m : ModelosDocumento::listar(QStringLiteral("contrato")))
        if (m.nome == QStringLiteral("Contrato de locação residencial"))
            modelo = m.html;
    if (modelo.isEmpty()) {
        Medida::saida() << "o modelo \"Contrato de locação residencial\" não está na tabela" << Qt::endl;
        return 1;
    }
    const QMap<QString, QString> valores = valoresDeUmContrato();

    QString preenchido;
    // Filling gets ten times the repetitions: 150 timed runs by default, plus the warm-up. The
    // last result stays in preenchido for the next measurement.
    const qint64 preencher = medianaUs([&] { preenchido = ModelosDocumento::preencher(modelo, valores); }, vezes * 10);
    QByteArray pdf;
    const qint64 gerar = medianaUs([&] { pdf = ModelosDocumento::gerarPdf(preenchido); }, vezes);
    // Measured on its own rather than by adding the two medians, since a sum of medians need not
    // equal the median of the whole.
    const qint64 tudo = medianaUs(
        [&] { pdf = ModelosDocumento::gerarPdf(ModelosDocumento::preencher(modelo, valores)); }, vezes);

    Medida::saida() << "Contrato de locação residencial: modelo " << modelo.size() << " caracteres, preenchido "
                    << preenchido.size() << ", " << preenchido.count(QStringLiteral("[preencher")) << " [preencher]; "
                    << "mediana de " << vezes << " vezes" << Qt::endl;
    Medida::figura(QStringLiteral("preencher os campos (preencher)"), preencher,
                   contraOAlvo(preencher) + QStringLiteral("  %1 µs").arg(preencher));
    // The size shown belongs to the last PDF of the combined measurement, which reuses the same
    // variable.
    Medida::figura(QStringLiteral("fazer o PDF (gerarPdf)"), gerar,
                   contraOAlvo(gerar)
                       + (pdf.isEmpty() ? QStringLiteral("  (gerarPdf não devolveu bytes)")
                                        : QStringLiteral("  %1 KB").arg(QString::number(pdf.size() / 1024.0, 'f', 1))));
    Medida::figura(QStringLiteral("preencher e fazer o PDF"), tudo, contraOAlvo(tudo));
    return 0;
}
