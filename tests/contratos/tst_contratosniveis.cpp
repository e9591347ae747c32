/*
 * Feeds a shared base class with two things: a function that fills the test database with a small
 * rental portfolio, and a list of labelled writes against the contract, adjustment, termination
 * and inspection modules. Each entry carries a module name, a number and a callable that returns
 * true on success and receives the error text through a pointer. The callables use the fixed ids
 * planted by the seeding function, so seeds and operations have to change together. One further
 * test here checks by snapshot that an inspection for an unknown contract leaves the database as
 * it was.
 */
#include "contratos/Contratos.h"
#include "contratos/Reajustes.h"
#include "contratos/Rescisao.h"
#include "lancamentos/Lancamentos.h"
#include "suporte/BancoTeste.h"
#include "suporte/NiveisDeTeste.h"
#include "usuarios/Usuarios.h"
#include "vistorias/Vistorias.h"

#include <QColor>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QTest>


using NiveisDeTeste::Operacao;
using NiveisDeTeste::Perfil;

// Os contratos, a rescisão e as vistorias (tudo do módulo "contratos"): cada gravação do modelo confere
// o nível do usuário ela mesma. O modelo "Consulta", "Só ver" e sem acesso são recusados com a frase que
// diz o módulo e o banco inteiro fica como estava; o administrador grava.
class TstContratosNiveis : public NiveisDeTeste::TesteDasGravacoes
{
    Q_OBJECT

public:
    // The base receives the seeding as a callable, and a static montar() can be handed over before
    // this object is fully built.
    TstContratosNiveis() : TesteDasGravacoes([] { montar(); }) {}

private:

    // These ids are written by montar() and used again by the photo operations. Being static
    // constants, they are usable inside lambdas that capture nothing.
    static constexpr const char *kFotoEntrada = "aaaaaaaaaaaaaaaa";
    static constexpr const char *kFotoSaida = "bbbbbbbbbbbbbbbb";

    // Ana é a dona dos três imóveis; Beto aluga o Apto 101 (contrato 1, com o aluguel do mês em aberto e
    // as vistorias de entrada e de saída); Caio alugou a Casa 3 (contrato 2, encerrado) e aluga a Casa 2
    // (contrato 3, sem nada lançado)
    static void montar()
    {
        BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana Dona'), (2, 'Beto Inquilino'), (3, 'Caio Inquilino')");
        BancoTeste::exec("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, quartos, banheiros) VALUES "
                         "(10, 'apartamento', 'Apto 101', 'Rua das Flores', '12', 2, 1), "
                         "(11, 'casa', 'Casa 2', 'Rua B', '2', 1, 1), (12, 'casa', 'Casa 3', 'Rua C', '3', 1, 1)");
        BancoTeste::exec("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 1, 100), "
                         "(11, 1, 100), (12, 1, 100)");
        // Contract 2 runs 12 months from 2023-01-10, so its closing date set below, 2024-01-09, is
        // its last day.
        BancoTeste::exec("INSERT INTO contratos (id, id_imovel, inicio, prazo_meses, valor_aluguel, dia_vencimento, situacao) "
                         "VALUES (1, 10, '2024-01-10', 30, 1500, 10, 'ativo'), (2, 12, '2023-01-10', 12, 900, 10, 'encerrado'), "
                         "(3, 11, '2025-01-05', 12, 1100, 5, 'ativo')");
        BancoTeste::exec("UPDATE contratos SET encerrado_em = '2024-01-09' WHERE id = 2");
        BancoTeste::exec("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 2, 'locatario'), "
                         "(2, 3, 'locatario'), (3, 3, 'locatario')");
        // The rent belongs to the month in which the test runs. The digits 10 in the second format
        // pass through unchanged, so a run on 2025-03-27 stores competencia 2025-03 and vencimento
        // 2025-03-10.
        const QString mes = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
        BancoTeste::exec("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, valor, "
                         "vencimento, situacao) VALUES (50, ?, 2, 10, 1, 'aluguel', 'Aluguel', 1500, ?, 'aberto')",
                         {mes, QDate::currentDate().toString(QStringLiteral("yyyy-MM-10"))});
        // The exit inspection names the entry inspection, id 1, in id_base; the entry has 0 there.
        BancoTeste::exec("INSERT INTO vistorias (id, id_contrato, tipo, data, id_base) VALUES (1, 1, 'entrada', '2024-01-10', 0), "
                         "(2, 1, 'saida', '2025-06-01', 1)");
        // Room 3 belongs to inspection 2 and repeats the name Sala of room 1, while Banheiro
        // exists only in the entry. That leaves room 2 without photos or items below.
        BancoTeste::exec("INSERT INTO vistoria_comodos (id, id_vistoria, ordem, nome) VALUES (1, 1, 1, 'Sala'), "
                         "(2, 1, 2, 'Banheiro'), (3, 2, 1, 'Sala')");
        BancoTeste::exec("INSERT INTO vistoria_itens (id, id_comodo, ordem, nome, estado) VALUES (1, 1, 1, 'Piso', 'bom'), "
                         "(2, 1, 2, 'Paredes', 'bom'), (3, 3, 1, 'Piso', 'bom')");
        // One photo on each side: the entry's in room 1, the exit's in room 3. The pairing
        // operations need exactly these two.
        BancoTeste::exec("INSERT INTO vistoria_fotos (id_vistoria, id, id_comodo, ordem, criado_em) VALUES "
                         "(1, ?, 1, 1, '2024-01-10 10:00:00'), (2, ?, 3, 1, '2025-06-01 10:00:00')",
                         {QString::fromLatin1(kFotoEntrada), QString::fromLatin1(kFotoSaida)});
    }

    QString arquivoDeFoto() const
    {
        // The image is drawn on the first call and reused while the file stays in the folder given
        // by pasta().
        const QString caminho = pasta() + QStringLiteral("/janela.png");
        if (!QFile::exists(caminho)) {
            QImage img(320, 240, QImage::Format_RGB32);
            img.fill(QColor(40, 120, 200));
            // Puts 16 by 8 coloured dots on the blue background. The modulo keeps each channel
            // within range: at x 100, y 60 the dot gets green 300 % 255 = 45 and blue 420 % 255 =
            // 165.
            for (int x = 0; x < 320; x += 20)
                for (int y = 0; y < 240; y += 30)
                    img.setPixelColor(x, y, QColor(230, (x * 3) % 255, (y * 7) % 255));
            // The .png suffix of the path selects the file format.
            img.save(caminho);
        }
        return caminho;
    }

    // The number in each entry is 3 for deleting a contract, an item, a photo or an inspection,
    // and 2 for the rest, "tirar o cômodo" included. The callables run after this method has
    // returned, so they must not hold references to its locals.
    QList<Operacao> operacoes() const override
    {
        const QString contratos = QStringLiteral("contratos");
        // Captured by value in the entry that stores the document, because this local is gone when
        // that callable runs.
        const QByteArray pdf = QByteArrayLiteral("%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n");
        return {
            {QStringLiteral("contrato existente"), contratos, 2,
             [](QString *erro) {
                 // The contract is loaded before one value is changed, so that saving starts from
                 // the stored fields. Its current charges are passed along too, instead of an
                 // empty list. A failed load returns false without writing to erro.
                 Contratos::Contrato c;
                 if (!Contratos::carregar(1, &c))
                     return false;
                 c.valorAluguel = 1600;
                 return Contratos::salvar(&c, Lancamentos::encargosDoContrato(1), erro);
             }},
            {QStringLiteral("contrato novo"), contratos, 2,
             [](QString *erro) {
                 // Property 12 is used because its only contract, number 2, is closed. The new
                 // contract gets a tenant who is already registered and no monthly charges.
                 Contratos::Contrato c;
                 c.idImovel = 12;
                 c.locatarios = {2};
                 c.inicio = QDate(2025, 2, 1);
                 c.valorAluguel = 950;
                 return Contratos::salvar(&c, {}, erro);
             }},
            {QStringLiteral("excluir o contrato"), contratos, 3, [](QString *erro) { return Contratos::excluir(3, erro); }},
            {QStringLiteral("reabrir o contrato"), contratos, 2, [](QString *erro) { return Contratos::reabrir(2, erro); }},
            {QStringLiteral("cobranças mensais do contrato"), contratos, 2,
             [](QString *erro) {
                 Lancamentos::Encargo e;
                 e.descricao = QStringLiteral("Seguro incêndio");
                 e.valor = 30;
                 return Lancamentos::salvarEncargos(1, {e}, erro);
             }},
            {QStringLiteral("aplicar o reajuste"), contratos, 2,
             [](QString *erro) {
                 return Reajustes::aplicar(1, QStringLiteral("IGP-M"), 4.5, QStringLiteral("01/2024 a 12/2024"),
                                           QDate(2025, 1, 10), erro);
             }},
            {QStringLiteral("encerrar sem acerto"), contratos, 2,
             [](QString *erro) { return Rescisao::encerrarSemAcerto(1, QDate::currentDate(), erro); }},
            {QStringLiteral("gravar o acerto da rescisão"), contratos, 2,
             [](QString *erro) {
                 // The settlement goes through calcular() before it is written, so what reaches
                 // gravarAcerto() is the calculated one and not just the initial one.
                 Rescisao::Acerto a = Rescisao::acertoInicial(1, {});
                 Rescisao::calcular(a);
                 return Rescisao::gravarAcerto(a, erro);
             }},
            {QStringLiteral("guardar o termo da rescisão"), contratos, 2,
             [pdf](QString *erro) { return Rescisao::guardarTermo(Rescisao::acertoInicial(1, {}), pdf, erro) > 0; }},
            {QStringLiteral("vistoria nova"), contratos, 2,
             [](QString *erro) { return Vistorias::criar(1, QStringLiteral("intermediaria"), erro) > 0; }},
            {QStringLiteral("cabeçalho da vistoria"), contratos, 2,
             [](QString *erro) {
                 // Loading first keeps the other header fields; only the inspector's name differs
                 // when it is saved.
                 Vistorias::Vistoria v = Vistorias::carregar(1);
                 v.vistoriador = QStringLiteral("Zeca Vistoriador");
                 return Vistorias::salvarCabecalho(v, erro);
             }},
            {QStringLiteral("item da vistoria"), contratos, 2,
             [](QString *erro) {
                 // Item 1 is the Piso of the entry's Sala, seeded as "bom", so changing it to
                 // "ruim" is a real change to the row.
                 Vistorias::Item item;
                 item.id = 1;
                 item.nome = QStringLiteral("Piso");
                 item.estado = QStringLiteral("ruim");
                 item.valorReparo = 120;
                 return Vistorias::salvarItem(item, erro);
             }},
            {QStringLiteral("cômodo novo"), contratos, 2,
             [](QString *erro) { return Vistorias::acrescentarComodo(1, QStringLiteral("Cozinha"), true, erro) > 0; }},
            {QStringLiteral("item novo"), contratos, 2,
             [](QString *erro) { return Vistorias::acrescentarItem(1, QStringLiteral("Janela"), erro) > 0; }},
            {QStringLiteral("renomear o cômodo"), contratos, 2,
             [](QString *erro) { return Vistorias::renomearComodo(1, QStringLiteral("Sala de estar"), erro); }},
            {QStringLiteral("tirar o cômodo"), contratos, 2, [](QString *erro) { return Vistorias::excluirComodo(2, erro); }},
            {QStringLiteral("mover o cômodo"), contratos, 2, [](QString *erro) { return Vistorias::moverComodo(2, -1, erro); }},
            {QStringLiteral("tirar o item"), contratos, 3, [](QString *erro) { return Vistorias::excluirItem(2, erro); }},
            {QStringLiteral("tirar a foto"), contratos, 3,
             [](QString *erro) { return Vistorias::removerFoto(1, QString::fromLatin1(kFotoEntrada), erro); }},
            {QStringLiteral("pôr a foto"), contratos, 2,
             [this](QString *erro) { return !Vistorias::acrescentarFoto(1, 2, arquivoDeFoto(), erro).isEmpty(); }},
            {QStringLiteral("par da entrada com a saída"), contratos, 2,
             [](QString *erro) {
                 // The pair is saved under inspection 2, the exit, and takes one photo from each
                 // inspection.
                 Vistorias::Par par;
                 par.fotoEntrada = QString::fromLatin1(kFotoEntrada);
                 par.fotoSaida = QString::fromLatin1(kFotoSaida);
                 par.resultado = QStringLiteral("igual");
                 return Vistorias::salvarPar(2, par, erro);
             }},
            {QStringLiteral("foto da saída no ponto"), contratos, 2,
             [](QString *erro) {
                 // Mind the argument order: the exit photo comes first, then the entry photo that
                 // marks the point.
                 return Vistorias::ligarFotoAoPonto(2, QString::fromLatin1(kFotoSaida), QString::fromLatin1(kFotoEntrada), erro);
             }},
            {QStringLiteral("excluir a vistoria"), contratos, 3, [](QString *erro) { return Vistorias::excluir(2, erro); }},
        };
    }

private slots:
    // Uma vistoria precisa de um contrato que existe: sem ele, nada é gravado, nem por quem pode tudo
    void vistoriaDeContratoQueNaoExiste()
    {
        // With the profile that may do everything, a refusal cannot come from the access level, so
        // the error below has to come from the contract check.
        QVERIFY(NiveisDeTeste::entrarComo(Perfil::Tudo, QStringLiteral("contratos")));
        // The snapshot is taken after logging in, so that anything the login writes does not count
        // as a difference.
        const NiveisDeTeste::Retrato antes = NiveisDeTeste::retrato();
        QString erro;
        // No contract 77 is seeded. The method reports failure as id 0.
        QCOMPARE(Vistorias::criar(77, QStringLiteral("entrada"), &erro), 0);
        QCOMPARE(erro, QStringLiteral("O contrato da vistoria não foi encontrado."));
        QCOMPARE(NiveisDeTeste::diferenca(antes, NiveisDeTeste::retrato()), QString());
        // The counterpart: the same call and type with an existing contract succeeds, which shows
        // that the contract number alone caused the refusal.
        QVERIFY(Vistorias::criar(1, QStringLiteral("entrada"), &erro) > 0);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the generated .moc has to be included after it
// for the meta-object code to be compiled in.
QTEST_MAIN(TstContratosNiveis)
#include "tst_contratosniveis.moc"
