#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

class QLineEdit;

// Conversões entre o que o banco guarda e o que o usuário lê, conferências de documentos e
// máscaras de digitação. Resultados "vazios" são a QString nula.
namespace Fmt {

// --- Datas ---
QString dataSqlBr(const QString &data);
QString dataBrParaSql(const QString &data);
QString dataMmddParaDdmm(const QString &mesDia);
// Idade "%1a, %2m e %3d" até hoje; a versão com hoje explícito existe para as contas e os testes.
QString idade(const QString &nascimento);
QString idade(const QString &nascimento, const QDate &hoje);
QString nomeDiaSemana(int numero);
int nrDiaDaSemana(const QString &nome);

// --- Horários e durações ---
int converterParaMinutos(const QString &horario);
int horaMinToMin(const QString &horario);
QString somarHorario(const QString &a, const QString &b);
QString diminuirHorario(const QString &a, const QString &b);
QString somarMinutosHorario(const QString &horario, int minutos);
QString minToHoraMin(int minutos);
QString horaDeMinutos(int minutos);
QString minutosSobra(int minutos);
QStringList horarios15Min();
QStringList horas15Min();
QString normalizarHorario(const QVariant &valor);

// --- Números ---
QString nrBrSql(const QString &numeroBr, bool *ok = nullptr);
QString nrSqlBr(const QString &numeroSql, bool *ok = nullptr);
// Uma quantidade como o usuário lê, agrupada como o dinheiro: 4.000
QString inteiro(qint64 n);
// "1 pessoa", "4.000 pessoas": a quantidade agrupada e a palavra, no singular só para 1
QString contagem(qint64 n, const QString &singular, const QString &plural);

// --- Conferências ---
bool validarCpf(const QString &texto);
bool validarCnpj(const QString &texto);
bool validarCrp(const QString &texto);
bool validUf(const QString &texto);
bool validEmail(const QString &texto);
bool validData(const QString &texto);
bool validDataDdmm(const QString &texto, QString *mensagem = nullptr);

// --- Máscaras (ligadas ao textEdited do campo) ---
// O CNPJ em 00.000.000/0000-00 com o que ele admite (0-9 e A-Z, minúsculas viram maiúsculas), até 14
QString mascaraCnpj(const QString &texto);
void formatCnpj(QLineEdit *campo);
void formatCpf(QLineEdit *campo);
void formatCep(QLineEdit *campo);
void formatCrp(QLineEdit *campo);
void formatTelefone(QLineEdit *campo);
void formatData(QLineEdit *campo);
void formatDataDdmm(QLineEdit *campo);
// Limite negativo: sem limite de dígitos.
void somenteNumeros(QLineEdit *campo, int maxDigitos);
void formatValorBr(QLineEdit *campo, int maxDigitos);
void formatNrBr(QLineEdit *campo, int maxDigitos);

// --- Conferência ao digitar: borda vermelha enquanto o conteúdo não vale ---
void validarCpfAoDigitar(QLineEdit *campo);
void validarCnpjAoDigitar(QLineEdit *campo);
void validarCrpAoDigitar(QLineEdit *campo);
void validarDataAoDigitar(QLineEdit *campo);

// --- Aviso ao sair do campo com valor inválido (o filtro vive com o campo) ---
void conectarAvisoCpfInvalido(QLineEdit *campo);
void conectarAvisoCnpjInvalido(QLineEdit *campo);
void conectarAvisoCrpInvalido(QLineEdit *campo);
void conectarAvisoDataInvalida(QLineEdit *campo);

} // namespace Fmt
