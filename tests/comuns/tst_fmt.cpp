/*
 * Pins down the text conversions and validators of Fmt, mostly through tables: a slot ending in
 * _data fills the rows, and the slot of the same name then runs once for each row. Several tables
 * carry the name of the function to call, so that related conversions share one test body. Failure
 * is often reported as a null QString, which compares equal to an empty one, so some tests check
 * isNull separately. No widget is created here, and the program runs without a graphical
 * application.
 */
#include "comuns/Fmt.h"

#include <QScopeGuard>
#include <QTest>

// Conversões e conferências do Fmt, caso a caso com os textos exatos.
class TstFmt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void datas_data();
    void datas();
    void idade_data();
    void idade();
    void idadeDeHoje();
    void diasDaSemana();
    void minutos_data();
    void minutos();
    void contasDeHorario_data();
    void contasDeHorario();
    void minutosEmTexto();
    void listasDeQuartos();
    void normalizarHorario_data();
    void normalizarHorario();
    void numeros_data();
    void numeros();
    void quantidades_data();
    void quantidades();
    void cpf_data();
    void cpf();
    void cnpj_data();
    void cnpj();
    void crp_data();
    void crp();
    void uf_data();
    void uf();
    void email_data();
    void email();
    void data_data();
    void data();
    void dataDdmm_data();
    void dataDdmm();
};

// An empty literal reaches the test as an empty but non-null string, while QString() is null; the
// expected column uses the latter for failure. Input must match its format completely, so a date
// followed by a time fails, and so does a well-formed date that does not exist, such as 30
// February.
void TstFmt::datas_data()
{
    QTest::addColumn<QString>("funcao");
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("sql→br") << "sqlBr" << "2024-03-05" << "05/03/2024";
    QTest::newRow("sql→br com hora") << "sqlBr" << "2024-03-05 10:00:00" << QString();
    QTest::newRow("sql→br vazio") << "sqlBr" << "" << QString();
    QTest::newRow("sql→br 30 de fevereiro") << "sqlBr" << "2024-02-30" << QString();
    QTest::newRow("br→sql") << "brSql" << "31/12/2024" << "2024-12-31";
    QTest::newRow("br→sql inválida") << "brSql" << "31/04/2024" << QString();
    QTest::newRow("br→sql em ISO") << "brSql" << "2024-12-31" << QString();
    QTest::newRow("mm/dd") << "mmdd" << "12/31" << "31/12";
    // Without a year, 29 February is refused by this conversion, although validDataDdmm accepts
    // 29/02.
    QTest::newRow("mm/dd 29/02 sem ano") << "mmdd" << "02/29" << QString();
    QTest::newRow("mm/dd 13º mês") << "mmdd" << "13/01" << QString();
}

void TstFmt::datas()
{
    QFETCH(QString, funcao);
    QFETCH(QString, entrada);
    QFETCH(QString, esperado);
    QString r;
    // Any name other than the two tested here falls to the month and day conversion, so a misspelt
    // name in the table would run that one.
    if (funcao == "sqlBr")
        r = Fmt::dataSqlBr(entrada);
    else if (funcao == "brSql")
        r = Fmt::dataBrParaSql(entrada);
    else
        r = Fmt::dataMmddParaDdmm(entrada);
    QCOMPARE(r, esperado);
    // QCOMPARE treats null and empty strings as equal, so this line is what tells a failed
    // conversion from an empty result.
    QCOMPARE(r.isNull(), esperado.isNull());
}

// The reference day is a column, which keeps the results the same whatever day the test runs.
void TstFmt::idade_data()
{
    QTest::addColumn<QString>("nascimento");
    QTest::addColumn<QDate>("hoje");
    QTest::addColumn<QString>("esperado");
    const QDate hoje(2024, 4, 30);
    // The expected day comes from stepping month by month: 31/01, 29/02, 29/03, 29/04, then one
    // day to 30/04. A jump of three months at once would land on 30/04 and give 0 days.
    QTest::newRow("meses cortados no fim de fevereiro") << "2000-01-31" << hoje << "24a, 3m e 1d";
    QTest::newRow("nasceu hoje") << "2024-04-30" << hoje << "0a, 0m e 0d";
    QTest::newRow("amanhã") << "2024-05-01" << hoje << QString();
    QTest::newRow("vazio") << "" << hoje << QString();
    QTest::newRow("inválida") << "2024-02-30" << hoje << QString();
    // In a common year the birthday of 29 February counts as reached on the 28th, so 23 years are
    // complete.
    QTest::newRow("29/02 em ano comum") << "2000-02-29" << QDate(2023, 2, 28) << "23a, 0m e 0d";
    // 33 years lead to 01/05/2023, 11 months to 01/04/2024, and 29 days remain until the 30th.
    QTest::newRow("véspera do aniversário") << "1990-05-01" << hoje << "33a, 11m e 29d";
}

void TstFmt::idade()
{
    QFETCH(QString, nascimento);
    QFETCH(QDate, hoje);
    QFETCH(QString, esperado);
    QCOMPARE(Fmt::idade(nascimento, hoje), esperado);
}

// Covers the call without a reference day, which must use the current date: born today gives
// zeros, born tomorrow gives null as any future birth does.
void TstFmt::idadeDeHoje()
{
    const QString hoje = QDate::currentDate().toString("yyyy-MM-dd");
    QCOMPARE(Fmt::idade(hoje), QString("0a, 0m e 0d"));
    QVERIFY(Fmt::idade(QDate::currentDate().addDays(1).toString("yyyy-MM-dd")).isNull());
}

// Days count from 1 for Domingo to 7 for Sábado, unlike QDate::dayOfWeek, where 1 is Monday.
// Numbers outside that range give an empty name.
void TstFmt::diasDaSemana()
{
    QCOMPARE(Fmt::nomeDiaSemana(1), QString("Domingo"));
    QCOMPARE(Fmt::nomeDiaSemana(3), QString("Terça"));
    QCOMPARE(Fmt::nomeDiaSemana(7), QString("Sábado"));
    QVERIFY(Fmt::nomeDiaSemana(0).isEmpty());
    QVERIFY(Fmt::nomeDiaSemana(8).isNull());
    QVERIFY(Fmt::nomeDiaSemana(-1).isNull());
    QCOMPARE(Fmt::nrDiaDaSemana("Terça"), 3);
    QCOMPARE(Fmt::nrDiaDaSemana("Sábado"), 7);
    // Matching is case sensitive. Text that is not empty but matches no name gives 1, the same
    // number as Domingo, while empty or null text gives 0.
    QCOMPARE(Fmt::nrDiaDaSemana("terça"), 1);
    QCOMPARE(Fmt::nrDiaDaSemana(""), 0);
    QCOMPARE(Fmt::nrDiaDaSemana(QString()), 0);
}

// Both h and : separate hours from minutes, and the hour may have one digit. Text that does not
// split into two numbers gives 0, which is also the value of midnight, so 0 alone does not tell
// the caller that reading failed.
void TstFmt::minutos_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("minutos");
    QTest::newRow("8h30") << "8h30" << 510;
    QTest::newRow("08:30") << "08:30" << 510;
    QTest::newRow("8:30") << "8:30" << 510;
    // The ranges of hour and minute are not checked: 25 × 60 + 99 = 1599.
    QTest::newRow("sem conferir faixa") << "25:99" << 1599;
    QTest::newRow("só a hora") << "8" << 0;
    QTest::newRow("hora sem minutos") << "8h" << 0;
    QTest::newRow("três partes") << "08:30:00" << 0;
    QTest::newRow("letras") << "ab:cd" << 0;
    QTest::newRow("vazio") << "" << 0;
    QTest::newRow("H maiúsculo não vale") << "8H30" << 0;
}

void TstFmt::minutos()
{
    QFETCH(QString, texto);
    QFETCH(int, minutos);
    QCOMPARE(Fmt::converterParaMinutos(texto), minutos);
    // The two functions must agree on the whole table, invalid text included.
    QCOMPARE(Fmt::horaMinToMin(texto), minutos);
}

// These are durations, not times of day: 90h00 plus 10h00 gives 100h00 with no wrap at 24 hours.
// An empty operand or a negative difference gives null, while equal values give 00h00, so zero and
// failure stay distinct.
void TstFmt::contasDeHorario_data()
{
    QTest::addColumn<QString>("funcao");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("somar") << "somar" << "01h30" << "00h45" << "02h15";
    QTest::newRow("somar passa de 99h") << "somar" << "90h00" << "10h00" << "100h00";
    QTest::newRow("somar com vazio") << "somar" << "" << "00h45" << QString();
    QTest::newRow("diminuir") << "diminuir" << "02h00" << "00h15" << "01h45";
    QTest::newRow("diminuir negativo") << "diminuir" << "01h00" << "01h30" << QString();
    // The operands may use different separators; the result is written with h.
    QTest::newRow("diminuir igual") << "diminuir" << "01h00" << "01:00" << "00h00";
    QTest::newRow("diminuir com vazio") << "diminuir" << "01h00" << "" << QString();
}

void TstFmt::contasDeHorario()
{
    QFETCH(QString, funcao);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, esperado);
    const QString r = funcao == "somar" ? Fmt::somarHorario(a, b) : Fmt::diminuirHorario(a, b);
    QCOMPARE(r, esperado);
    QCOMPARE(r.isNull(), esperado.isNull());
}

void TstFmt::minutosEmTexto()
{
    QCOMPARE(Fmt::somarMinutosHorario("23:30", 45), QString("00:15"));
    QCOMPARE(Fmt::somarMinutosHorario("00:10", -20), QString("23:50"));
    QCOMPARE(Fmt::somarMinutosHorario("08:00", 90), QString("09:30"));
    // Time written with h is not accepted here and comes back unchanged, without the 90 minutes
    // added.
    QCOMPARE(Fmt::somarMinutosHorario("8h00", 90), QString("8h00"));
    QCOMPARE(Fmt::minToHoraMin(15), QString("00h15"));
    QCOMPARE(Fmt::minToHoraMin(600), QString("10h00"));
    QCOMPARE(Fmt::minToHoraMin(90), QString("01h30"));
    // Outside the inclusive range of 15 to 600 the function returns this sentence in place of a
    // time, so a caller that shows the result shows the message.
    const QString invalido("Minutos inválidos (deve ser entre 15 e 600)");
    QCOMPARE(Fmt::minToHoraMin(14), invalido);
    QCOMPARE(Fmt::minToHoraMin(601), invalido);
    QCOMPARE(Fmt::horaDeMinutos(125), QString("02"));
    QCOMPARE(Fmt::minutosSobra(125), QString("05"));
    // The hour part is not limited to two digits: 6000 / 60 = 100. Negative minutes give 00 in
    // both parts.
    QCOMPARE(Fmt::horaDeMinutos(6000), QString("100"));
    QCOMPARE(Fmt::horaDeMinutos(-1), QString("00"));
    QCOMPARE(Fmt::minutosSobra(-1), QString("00"));
}

void TstFmt::listasDeQuartos()
{
    const QStringList dia = Fmt::horarios15Min();
    // 96 quarters of an hour make a day, and the placeholder in first place makes 97. Times
    // therefore start at index 1.
    QCOMPARE(dia.size(), 97);
    QCOMPARE(dia.first(), QString("--h--"));
    QCOMPARE(dia.at(1), QString("00h00"));
    QCOMPARE(dia.at(2), QString("00h15"));
    QCOMPARE(dia.last(), QString("23h45"));
    const QStringList duracoes = Fmt::horas15Min();
    // Durations have no placeholder, so index i holds (i + 1) × 15 minutes: index 3 is 60 minutes
    // and index 18 is 285, or 04h45. The list ends at five hours.
    QCOMPARE(duracoes.size(), 20);
    QCOMPARE(duracoes.first(), QString("00h15"));
    QCOMPARE(duracoes.at(3), QString("01h00"));
    QCOMPARE(duracoes.at(18), QString("04h45"));
    QCOMPARE(duracoes.last(), QString("05h00"));
}

// The type of the value matters. A number is read as hours times 100 plus minutes, so 930 is 09:30
// and 5 is 00:05. Text needs four digits once other characters are ignored, so "930" falls back to
// 00:00 while " 08h30min " gives 08:30.
void TstFmt::normalizarHorario_data()
{
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("inteiro 930") << QVariant(930) << "09:30";
    QTest::newRow("inteiro 830") << QVariant(830) << "08:30";
    QTest::newRow("inteiro 1345") << QVariant(1345) << "13:45";
    QTest::newRow("inteiro 5") << QVariant(5) << "00:05";
    QTest::newRow("double 1345") << QVariant(1345.0) << "13:45";
    QTest::newRow("texto 930") << QVariant("930") << "00:00";
    QTest::newRow("texto 0830") << QVariant("0830") << "08:30";
    // Text of this shape is returned as it stands, without a leading zero for the hour.
    QTest::newRow("texto 9:30") << QVariant("9:30") << "9:30";
    QTest::newRow("texto 08h30min") << QVariant(" 08h30min ") << "08:30";
    QTest::newRow("texto sem dígitos") << QVariant("abc") << "00:00";
    QTest::newRow("nulo") << QVariant() << "00:00";
    QTest::newRow("texto nulo") << QVariant(QString()) << "00:00";
}

void TstFmt::normalizarHorario()
{
    QFETCH(QVariant, valor);
    QFETCH(QString, esperado);
    QCOMPARE(Fmt::normalizarHorario(valor), esperado);
}

// Results have two decimals, and further ones are rounded: 1.234.567,891 becomes 1234567.89.
// Failure gives null and sets ok to false.
void TstFmt::numeros_data()
{
    QTest::addColumn<QString>("funcao");
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<bool>("leu");
    QTest::newRow("br→sql com espaços") << "brSql" << " 2,5 " << "2.50" << true;
    QTest::newRow("br→sql 12,5") << "brSql" << "12,5" << "12.50" << true;
    QTest::newRow("br→sql agrupado") << "brSql" << "1.234.567,891" << "1234567.89" << true;
    QTest::newRow("br→sql inteiro") << "brSql" << "7" << "7.00" << true;
    QTest::newRow("br→sql não é número") << "brSql" << "abc" << QString() << false;
    QTest::newRow("br→sql vazio") << "brSql" << "" << QString() << false;
    QTest::newRow("sql→br") << "sqlBr" << "12.5" << "12,50" << true;
    QTest::newRow("sql→br milhões") << "sqlBr" << "1234567.5" << "1.234.567,50" << true;
    QTest::newRow("sql→br milhar") << "sqlBr" << "1000" << "1.000,00" << true;
    QTest::newRow("sql→br vírgula") << "sqlBr" << "1,5" << QString() << false;
    // In the SQL direction a comma is refused even where it could be a thousands separator, so
    // 1,500 is not read as 1500.
    QTest::newRow("sql→br vírgula de milhar") << "sqlBr" << "1,500" << QString() << false;
}

void TstFmt::numeros()
{
    QFETCH(QString, funcao);
    QFETCH(QString, entrada);
    QFETCH(QString, esperado);
    QFETCH(bool, leu);
    // Starts as the opposite of the expected value, so a function that never writes to ok fails
    // the test.
    bool ok = !leu;
    const QString r = funcao == "brSql" ? Fmt::nrBrSql(entrada, &ok) : Fmt::nrSqlBr(entrada, &ok);
    QCOMPARE(r, esperado);
    QCOMPARE(ok, leu);
    // The ok pointer is optional, and leaving it out must not change the text.
    QCOMPARE(funcao == "brSql" ? Fmt::nrBrSql(entrada) : Fmt::nrSqlBr(entrada), esperado);
}

// Characters other than digits are ignored, and exactly eleven digits must remain.
void TstFmt::cpf_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");
    QTest::newRow("com pontuação") << "529.982.247-25" << true;
    QTest::newRow("sem pontuação") << "52998224725" << true;
    QTest::newRow("com letras no meio") << "529a982b247c25" << true;
    QTest::newRow("dígito errado") << "529.982.247-24" << false;
    // The first sum is 210, and 210 mod 11 is 1; 11 - 1 = 10 does not fit one digit, so it is
    // written as 0. With that 0 the second sum is 255, whose remainder of 2 gives 9.
    QTest::newRow("primeiro dígito resto 10") << "123.456.789-09" << true;
    QTest::newRow("dez dígitos") << "5299822472" << false;
    QTest::newRow("doze dígitos") << "529982247250" << false;
    // Eleven equal digits satisfy the arithmetic: the sums 54 and 65 both leave 10, which gives 1
    // twice. They have to be refused by a rule of their own.
    QTest::newRow("todos iguais") << "111.111.111-11" << false;
    QTest::newRow("vazio") << "" << false;
}

void TstFmt::cpf()
{
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QCOMPARE(Fmt::validarCpf(texto), valido);
}

// Letters may stand in the first twelve positions, in either case, but the two check digits must
// be numeric. Punctuation is ignored and fourteen characters must remain.
void TstFmt::cnpj_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");
    // A letter counts as its ASCII code minus 48, so A is 17 and E is 21. The first sum is 459,
    // remainder 8, digit 3; the second is 424, remainder 6, digit 5.
    QTest::newRow("alfanumérico") << "12.ABC.345/01DE-35" << true;
    QTest::newRow("alfanumérico minúsculo") << "12.abc.345/01de-35" << true;
    QTest::newRow("alfanumérico sem pontuação") << "12ABC34501DE35" << true;
    QTest::newRow("segundo dígito errado") << "12.ABC.345/01DE-36" << false;
    QTest::newRow("primeiro dígito errado") << "12.ABC.345/01DE-45" << false;
    QTest::newRow("numérico") << "11.222.333/0001-81" << true;
    QTest::newRow("numérico errado") << "11.222.333/0001-82" << false;
    // All zeros would pass the check digits, since a sum of 0 gives 0, so this row needs its own
    // refusal.
    QTest::newRow("zeros") << "00.000.000/0000-00" << false;
    QTest::newRow("letra no penúltimo") << "12ABC34501DEA5" << false;
    QTest::newRow("letra no último") << "12ABC34501DE3A" << false;
    QTest::newRow("treze") << "12ABC34501DE3" << false;
    QTest::newRow("quinze") << "12ABC34501DE355" << false;
}

void TstFmt::cnpj()
{
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QCOMPARE(Fmt::validarCnpj(texto), valido);
}

// The field is optional, so blank text is valid, and outer spaces are ignored. The region needs
// two digits, with 24 accepted but 00 and 25 refused; three or eight digits after the slash are
// too few or too many.
void TstFmt::crp_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");
    QTest::newRow("vazio") << "" << true;
    QTest::newRow("espaços") << "   " << true;
    QTest::newRow("06/12345") << "06/12345" << true;
    QTest::newRow("24/1234567 com espaços") << " 24/1234567 " << true;
    QTest::newRow("00/1234") << "00/1234" << false;
    QTest::newRow("25/1234") << "25/1234" << false;
    QTest::newRow("6/1234") << "6/1234" << false;
    QTest::newRow("06/123") << "06/123" << false;
    QTest::newRow("06/12345678") << "06/12345678" << false;
}

void TstFmt::crp()
{
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QCOMPARE(Fmt::validarCrp(texto), valido);
}

// Only the first two letters count, in either case, after dots and spaces are skipped: S.P. reads
// as SP and RJ-Rio as RJ. São Paulo fails because its opening letters are no state code.
void TstFmt::uf_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");
    QTest::newRow("sp") << "sp" << true;
    QTest::newRow("SP e espaço") << "SP " << true;
    QTest::newRow("S.P.") << "S.P." << true;
    QTest::newRow("RJ-Rio") << "RJ-Rio" << true;
    QTest::newRow("TO") << "TO" << true;
    QTest::newRow("São Paulo") << "São Paulo" << false;
    QTest::newRow("uma letra") << "S" << false;
    QTest::newRow("vazio") << "" << false;
    QTest::newRow("XX") << "XX" << false;
}

void TstFmt::uf()
{
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QCOMPARE(Fmt::validUf(texto), valido);
}

// Empty text is valid, as the field is optional. Spaces are not trimmed, so one at either end
// makes the address invalid.
void TstFmt::email_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");
    QTest::newRow("vazio") << "" << true;
    QTest::newRow("comum") << "ana.silva+casa@imobiliaria.com.br" << true;
    QTest::newRow("espaço no meio") << "ana silva@x.com" << false;
    QTest::newRow("espaço no começo") << " ana@x.com" << false;
    QTest::newRow("espaço no fim") << "ana@x.com " << false;
    QTest::newRow("domínio de uma letra") << "ana@x.c" << false;
    QTest::newRow("sem arroba") << "ana.x.com" << false;
    // O "$" de uma expressão aceita uma quebra de linha no fim: o e-mail com ela não é e-mail
    QTest::newRow("quebra de linha no fim") << "ana@x.com\n" << false;
}

void TstFmt::email()
{
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QCOMPARE(Fmt::validEmail(texto), valido);
}

// Unlike the e-mail and the CRP, an empty date is invalid.
void TstFmt::data_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");
    QTest::newRow("29/02/2024") << "29/02/2024" << true;
    QTest::newRow("29/02/2023") << "29/02/2023" << false;
    QTest::newRow("31/04/2024") << "31/04/2024" << false;
    QTest::newRow("vazio") << "" << false;
    QTest::newRow("incompleta") << "12/03/" << false;
}

void TstFmt::data()
{
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QCOMPARE(Fmt::validData(texto), valido);
}

// The format is checked first and asks for two digits, a slash and two digits. Only then is the
// day checked against the month, which is why 31/04 gets a different message. 29/02 passes because
// there is no year to rule it out.
void TstFmt::dataDdmm_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<QString>("mensagem");
    const QString formato("Formato inválido. Use DD/MM (ex.: 31/12)");
    QTest::newRow("31/12") << "31/12" << true << "Data válida: 31/12";
    QTest::newRow("29/02") << "29/02" << true << "Data válida: 29/02";
    QTest::newRow("31/04") << "31/04" << false << "Data inválida. Verifique o dia ou mês";
    QTest::newRow("3112") << "3112" << false << formato;
    QTest::newRow("1/12") << "1/12" << false << formato;
    QTest::newRow("31-12") << "31-12" << false << formato;
}

void TstFmt::dataDdmm()
{
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QFETCH(QString, mensagem);
    // Starts with a text that no row expects, so a message left unwritten is noticed. It is
    // written on success as well as on failure.
    QString lida = "antes";
    QCOMPARE(Fmt::validDataDdmm(texto, &lida), valido);
    QCOMPARE(lida, mensagem);
    // The message pointer may be left out, and the answer must stay the same.
    QCOMPARE(Fmt::validDataDdmm(texto), valido);
}

// Only 1 takes the singular; zero and negative numbers take the plural, and the sign stays in
// front of the grouped number.
void TstFmt::quantidades_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("pessoas");
    QTest::newRow("zero") << qint64(0) << "0" << "0 pessoas cadastradas";
    QTest::newRow("uma") << qint64(1) << "1" << "1 pessoa cadastrada";
    QTest::newRow("centenas") << qint64(999) << "999" << "999 pessoas cadastradas";
    QTest::newRow("milhar") << qint64(4000) << "4.000" << "4.000 pessoas cadastradas";
    QTest::newRow("milhões") << qint64(1234567) << "1.234.567" << "1.234.567 pessoas cadastradas";
    QTest::newRow("negativo") << qint64(-8000) << "-8.000" << "-8.000 pessoas cadastradas";
}

void TstFmt::quantidades()
{
    QFETCH(qint64, n);
    QFETCH(QString, numero);
    QFETCH(QString, pessoas);
    // O agrupamento não depende da localidade do computador
    const QLocale antes;
    // The C locale writes 4000 without separators, so code that relied on the default locale would
    // lose the dots here.
    QLocale::setDefault(QLocale::c());
    // A failed QCOMPARE returns from the function at once, so the guard is what restores the
    // locale for the tests that follow.
    const auto volta = qScopeGuard([antes]() { QLocale::setDefault(antes); });
    QCOMPARE(Fmt::inteiro(n), numero);
    QCOMPARE(Fmt::contagem(n, QStringLiteral("pessoa cadastrada"), QStringLiteral("pessoas cadastradas")), pessoas);
}

QTEST_GUILESS_MAIN(TstFmt)
#include "tst_fmt.moc"
