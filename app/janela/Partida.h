#pragma once

#include "usuarios/LoginDialog.h"

#include <QString>
#include <QStringList>

class QApplication;
class QObject;
class QTranslator;

// A partida do programa, na ordem: aplicação, filtros, idioma, restauração, banco,
// módulos, login e janela principal.
namespace Partida {

int executar(int argc, char *argv[]);
// Tudo depois de criar a aplicação; devolve o código de saída
int rodar(QApplication &app);

// Partes testáveis da partida
void configurarAplicacao(QApplication &app);
// A pasta de dados só desta cópia do programa (DbLocal::reservarPasta); com "--reiniciando" espera a cópia
// anterior fechar por até esperaAoReiniciar ms
bool reservarPasta(const QStringList &argumentos, QString *erro = nullptr, int esperaAoReiniciar = 30000);
// Abre o banco (DbLocal::inicializar) e prepara, na ordem, a troca de arquivos da rede e a
// auditoria; o teste de banco usa a mesma abertura
bool abrirBanco(QString *erro = nullptr);
// O que versões anteriores deixaram aberto a todas as contas do computador (pastas 755, arquivos 644) abaixo de
// db e db-backup fica só do dono, fora da linha da janela e uma vez por banco (a marca "pasta_protegida" em
// cfg_app vem quando a passada chega ao fim; o que o programa cria já nasce só do dono). Sumir o dono (a
// janela) interrompe a passada, que recomeça na partida seguinte. Falso quando já foi feita
bool protegerPastaAntiga(QObject *dono);
// Procura a tradução do Qt (qt, depois qtbase) na pasta "translations" do programa e depois na
// do Qt; instala só quando uma carregou. Devolve o arquivo carregado (vazio quando nenhum).
QString carregarTraducao(QApplication &app, QTranslator &tradutor, const QString &pastaPrograma,
                         const QString &pastaDoQt);
// O que o login da primeira vez oferece: a recuperação do backup e a entrada na rede
LoginDialog::Acoes acoesDoLogin();
// O texto de versão dado ao cliente da NFS-e: no máximo 20 caracteres, sem espaços nas pontas
QString versaoParaNfse(const QString &versao);

} // namespace Partida
