// Medição do DANFSe: Danfse::pdf de uma nota de cota com 20 cobranças (o máximo da nota), uma
// discriminação comprida e as duas marcas (teste e cancelada). O alvo é o PDF inteiro bem abaixo de
// 100 ms; não há piso do sqlite3, o trabalho é todo de diagramação e desenho.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_nfse_danfse [vezes]   (padrão 15)
#include "comum/nfse/Danfse.h"
#include "comum/nfse/OndrelNfse.h"

#include <QApplication>
#include <QElapsedTimer>

#include "apoio/Medida.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Times Danfse::pdf on a fixed sample note, first without marks and then with both. The note is
// built before the clock starts, medianaUs repeats the drawing, and main prints the median with
// the PDF size, the first run and a verdict against this limit, held in microseconds. Missing the
// target only changes the printed word; the exit code stays 0.
const qint64 kAlvoUs = 100 * 1000;

// Mediana de `vezes` execuções, em microssegundos, depois de uma para aquecer (fontes, QR Code)
qint64 medianaUs(const std::function<void()> &f, int vezes, qint64 *primeiraUs)
{
    // The first run has its own timer and never enters the vector, so its cost cannot shift the
    // median. primeiraUs is written without a check and must point to a real variable.
    QElapsedTimer t0;
    t0.start();
    f();
    *primeiraUs = t0.nsecsElapsed() / 1000;
    std::vector<qint64> us;
    us.reserve(vezes);
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        us.push_back(t.nsecsElapsed() / 1000);
    }
    std::sort(us.begin(), us.end());
    // Needs at least one run, which main ensures. With 15 runs this is the eighth value in order;
    // with an even count it is the upper of the two middle ones.
    return us[us.size() / 2];
}

// A single flag switches both marks, so the two notes main builds differ in nothing else.
Danfse::Nota notaDeVinteCobrancas(bool marcas)
{
    Danfse::Nota n;
    n.id = 1;
    n.competencia = QStringLiteral("2026-03");
    n.unidade = QStringLiteral("Bloco B - Apto 1204");
    n.teste = marcas;
    n.cancelada = marcas;
    n.chaveAcesso = QStringLiteral("35503082112223330001810000000000000000000000004711");
    n.numero = QStringLiteral("4711");
    n.nDps = QStringLiteral("812");
    n.serie = QStringLiteral("1");
    n.emitente = QStringLiteral("Condomínio Edifício Residencial Jardim das Acácias");
    n.emitenteDocumento = QStringLiteral("11.222.333/0001-81");
    n.emitenteInscricao = QStringLiteral("1234567");
    n.emitenteEndereco = QStringLiteral("Avenida Paulista, 1000 - Sala 12 - Bela Vista - SP - CEP 01310-100");
    n.emitenteTelefone = QStringLiteral("1133334444");
    n.emitenteEmail = QStringLiteral("sindico@acacias.com.br");
    n.municipio = QStringLiteral("São Paulo");
    n.localPrestacao = QStringLiteral("São Paulo");
    n.tomador = QStringLiteral("Maria Aparecida Fontoura de Souza Lima");
    n.tomadorDocumento = QStringLiteral("529.982.247-25");
    n.tomadorEmail = QStringLiteral("maria.fontoura@exemplo.com.br");
    n.enderecoImovel = QStringLiteral("Rua das Acácias - 100 - Bloco B - Apto 1204 - Jardim Paulista - 01001000");
    // repeated applies to the whole joined text, giving three copies with one line break inside
    // each and no separator between them.
    n.descricao = QStringLiteral("Cota condominial de 03/2026 - Bloco B - Apto 1204 - Condomínio Edifício Residencial "
                                 "Jardim das Acácias.\nRateio das despesas ordinárias, fundo de reserva de 10%, fundo de "
                                 "obras da fachada (parcela 7 de 12) e as despesas privativas da unidade.")
                      .repeated(3);
    n.codigoServico = QStringLiteral("990501");
    n.tributacaoNacional = QStringLiteral("Condomínio edilício: rateio das despesas comuns");
    n.dataEmissao = QStringLiteral("02/04/2026 09:41");
    n.dataCompetencia = QStringLiteral("01/03/2026");
    n.vencimento = QStringLiteral("10/03/2026");
    n.issqn = QStringLiteral("Não incidência");
    double total = 0;
    for (int i = 0; i < 20; ++i) {
        Danfse::Cobranca c;
        // Remainders 0 to 4 give "01" to "05" and 5 gives "99", so charges 6, 12 and 18 are the
        // "99" ones. Only those carry a free text; the others leave it empty.
        c.tipo = i % 6 == 5 ? QStringLiteral("99") : QStringLiteral("0%1").arg(i % 6 + 1);
        c.descricao = QStringLiteral("Cobrança %1").arg(i + 1);
        c.texto = i % 6 == 5 ? QStringLiteral("Multa por barulho depois das 22 h") : QString();
        // Values climb from 50.00 to 304.03, so the amounts differ from line to line.
        c.valor = 50 + i * 13.37;
        total += c.valor;
        n.cobrancas << c;
    }
    // Both totals come from the sum made in the loop, 3540.30, and so agree with the listed
    // charges even if the formula changes.
    n.valorServico = total;
    n.valorLiquido = total;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    OndrelNfse::Programa programa;
    programa.nome = QStringLiteral("tarvelo");
    OndrelNfse::configurar(programa);
    // Text that is not a number converts to 0 and is raised to 1, the least medianaUs can work
    // with.
    const int vezes = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;

    // The unmarked note goes first and bears the cold start of the process. The first-run time
    // printed for the marked note therefore comes from an already warm process and is not
    // comparable.
    for (bool marcas : {false, true}) {
        const Danfse::Nota nota = notaDeVinteCobrancas(marcas);
        qsizetype tamanho = 0;
        qint64 primeira = 0;
        // The lambda keeps only the byte count, so tamanho holds the size from the last run.
        const qint64 us = medianaUs([&] { tamanho = Danfse::pdf(nota).size(); }, vezes, &primeira);
        // The size is cut to whole KiB, and the comparison is strict: a median of exactly 100000
        // µs is reported as "ACIMA".
        Medida::figura(marcas ? QStringLiteral("DANFSe, 20 cobranças, teste e cancelada (mediana)")
                              : QStringLiteral("DANFSe, 20 cobranças (mediana)"),
                       us,
                       QStringLiteral("%1 KiB; a primeira %2 ms; %3")
                           .arg(tamanho / 1024)
                           .arg(Medida::ms(primeira))
                           .arg(QStringLiteral("(alvo < %1 ms: %2)")
                                    .arg(kAlvoUs / 1000)
                                    .arg(us < kAlvoUs ? QStringLiteral("ok") : QStringLiteral("ACIMA"))));
    }
    return 0;
}
