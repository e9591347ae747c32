#pragma once

#include "usuarios/LoginDialog.h"

#include <QString>
#include <QStringList>

class QApplication;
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
// Procura a tradução do Qt (qt, depois qtbase) na pasta "translations" do programa e depois na
// do Qt; instala só quando uma carregou. Devolve o arquivo carregado (vazio quando nenhum).
QString carregarTraducao(QApplication &app, QTranslator &tradutor, const QString &pastaPrograma,
                         const QString &pastaDoQt);
// O que o login da primeira vez oferece: a recuperação do backup e a entrada na rede
LoginDialog::Acoes acoesDoLogin();
// O texto de versão dado ao cliente da NFS-e: no máximo 20 caracteres, sem espaços nas pontas
QString versaoParaNfse(const QString &versao);

} // namespace Partida
