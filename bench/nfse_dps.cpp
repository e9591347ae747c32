// Medição da DPS de cota condominial: validar, montar e assinar (NfseCore::validar + dpsAssinada) DPS de
// 20 cobranças, comparadas com uma assinatura RSA-2048 pura (EVP_DigestSign de um buffer pequeno, com a
// chave já aberta), medida na mesma execução. A chave e o certificado são feitos aqui pelo OpenSSL.
// Uso: build/bench/bench_nfse_dps [quantidade]   (padrão 1000)
#include "comum/nfse/NfseCore.h"

#include <QElapsedTimer>
#include <QStringList>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "apoio/CertificadoDeMedida.h"
#include "apoio/Medida.h"

namespace {

// Measures the cost of validating, building and signing a DPS as a multiple of one bare RSA
// signature. This function produces the sample data, varied by number, and main prepares every
// item before timing so that filling the structures is not counted. Each loop round times one DPS
// and then one bare signature, and the medians of the two series are compared at the end. Any
// failure to validate or sign stops the run with exit code 1, so no partial figures are printed.
NfseCore::Dados cota(int numero)
{
    NfseCore::Dados d;
    d.dhEmi = "2026-12-10T10:00:00-03:00";
    d.verAplic = "Tarvelo 0.0.24";
    d.nDPS = std::to_string(numero);
    d.dCompet = "2026-12-01";
    d.cLocEmi = "3550308";
    d.prestDocumento = "11222333000181";
    d.tomaDocumento = "52998224725";
    d.tomaNome = "Condômino número " + std::to_string(numero);
    d.xDescServ = "Cota condominial de dezembro/2026 - unidade " + std::to_string(numero)
                  + "\nÁgua, luz, fundo de reserva e rateio da obra da fachada";
    d.CEP = "01001000";
    d.xLgr = "Rua das Acácias";
    d.nro = "100";
    d.xCpl = "Apto " + std::to_string(numero);
    d.xBairro = "Centro";
    d.inscImobFisc = "001.002.0003-4";
    d.dVencOrig = "2026-12-10";
    static const char *const tipos[] = {"01", "02", "03", "04", "05", "99"};
    for (int i = 0; i < 20; ++i) {
        // Six types cycle over the 20 charges, and only "99" gets a description, such as "Rateio
        // extra 5".
        const std::string tipo = tipos[i % 6];
        // The amount is assembled as text with a decimal point: number 1 with i = 0 gives "11.10",
        // number 13 with i = 19 gives "143.29". The cents stay between 10 and 29, so they always
        // have two digits and need no padding.
        d.cobrancas.push_back({tipo, tipo == "99" ? "Rateio extra " + std::to_string(i) : std::string(),
                               std::to_string(10 + i * 7 + numero % 13) + "." + std::to_string(10 + i % 90)});
    }
    return d;
}

// Takes a copy, so sorting leaves the caller's measurements in their original order. An empty list
// gives 0; 1000 values give the 501st in order.
qint64 mediana(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // atoi turns non-numeric text into 0, which is raised to 1. The later cotas.front() and the
    // average size both depend on there being at least one item.
    const int quantidade = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    auto &saida = Medida::saida();

    // chave is used for the bare signature and certificado for the DPS. main owns chave and
    // releases it after the last round.
    EVP_PKEY *chave = nullptr;
    NfseCore::Certificado certificado;
    if (!CertificadoDeMedida::gerar(&chave, &certificado)) {
        saida << "não foi possível gerar a chave de medida" << Qt::endl;
        return 1;
    }

    std::vector<NfseCore::Dados> cotas;
    cotas.reserve(size_t(quantidade));
    for (int i = 1; i <= quantidade; ++i)
        cotas.push_back(cota(i));

    // A primeira abre a chave do certificado (as seguintes a reaproveitam) e aquece o resto
    std::string erro;
    QElapsedTimer primeira;
    primeira.start();
    // An empty string is how dpsAssinada reports failure, with the reason in erro. This item is
    // signed again in the loop, so the medians include it only in its warm state.
    const bool primeiraOk = !NfseCore::dpsAssinada(cotas.front(), certificado, &erro).empty();
    const qint64 primeiraUs = primeira.nsecsElapsed() / 1000;
    if (!primeiraOk) {
        saida << "a DPS de medida não foi assinada: " << QString::fromStdString(erro) << Qt::endl;
        return 1;
    }

    // Intercaladas: a DPS inteira e a assinatura pura, para as duas verem a mesma máquina
    const std::string pequeno(600, 'x');
    const auto *bytes = reinterpret_cast<const unsigned char *>(pequeno.data());
    // EVP_PKEY_get_size gives the largest signature the key can produce, 256 bytes for RSA-2048,
    // so one buffer serves every round.
    std::vector<unsigned char> assinatura(size_t(EVP_PKEY_get_size(chave)));
    std::vector<qint64> porDps, porAssinatura;
    porDps.reserve(size_t(quantidade));
    porAssinatura.reserve(size_t(quantidade));
    size_t tamanhoTotal = 0;
    qint64 totalDpsNs = 0;
    for (const NfseCore::Dados &d : cotas) {
        QElapsedTimer t;
        t.start();
        // Validation is inside the timed stretch, and an empty result means valid. The second call
        // only produces the message on the failing path.
        if (!NfseCore::validar(d).isEmpty()) {
            saida << "cota de medida inválida: " << NfseCore::validar(d) << Qt::endl;
            return 1;
        }
        const std::string xml = NfseCore::dpsAssinada(d, certificado, &erro);
        // Read before the checks and sums below, so they add nothing to the DPS time.
        const qint64 ns = t.nsecsElapsed();
        if (xml.empty()) {
            saida << "a DPS de medida não foi assinada: " << QString::fromStdString(erro) << Qt::endl;
            return 1;
        }
        tamanhoTotal += xml.size();
        // Summed in nanoseconds and divided once at the end; adding the truncated microseconds
        // would lose up to 1 µs per item.
        totalDpsNs += ns;
        porDps.push_back(ns / 1000);

        // From here the clock covers creating and freeing the context too, not just the signature
        // itself.
        t.restart();
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        // EVP_DigestSign reads n as the buffer's capacity and overwrites it with the length
        // written, so it must be set again each round.
        size_t n = assinatura.size();
        // Both calls return 1 on success, and && skips the signing when the initialisation fails.
        // The result is checked only after the context is freed and the time recorded.
        const bool ok = EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, chave) == 1
                        && EVP_DigestSign(ctx, assinatura.data(), &n, bytes, pequeno.size()) == 1;
        EVP_MD_CTX_free(ctx);
        porAssinatura.push_back(t.nsecsElapsed() / 1000);
        if (!ok) {
            saida << "a assinatura pura falhou" << Qt::endl;
            return 1;
        }
    }
    EVP_PKEY_free(chave);

    const qint64 dpsUs = mediana(porDps);
    const qint64 puraUs = mediana(porAssinatura);
    saida << QStringLiteral("%1 DPS de cota com 20 cobranças, %2 bytes em média; total %3 ms")
                 .arg(quantidade)
                 .arg(tamanhoTotal / size_t(quantidade))
                 .arg(Medida::ms(totalDpsNs / 1000))
          << Qt::endl;
    saida << QStringLiteral("primeira DPS (abre a chave) %1 µs; mediana por DPS %2 µs; assinatura RSA-2048 pura %3 µs")
                 .arg(primeiraUs)
                 .arg(dpsUs)
                 .arg(puraUs)
          << Qt::endl;
    Medida::comparar(QStringLiteral("DPS validada, montada e assinada (mediana)"), dpsUs, puraUs, 3.0);
    return 0;
}
