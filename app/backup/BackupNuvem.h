#pragma once

#include "comum/cofre/Cofre.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>

class QNetworkAccessManager;
class QWidget;

// Backup na nuvem, cifrado de ponta a ponta: a chave dos dados da imobiliária (também a chave da
// rede) só sai deste computador trancada no chaveiro, que abre com a senha do backup ou com a
// chave de recuperação.
namespace BackupNuvem {

enum ResultadoEnvio { Enviado = 0, Pulado = 1, Erro = 2 };

// O passo em que um envio está, pronto para mostrar ("Compactando e cifrando... 40%"), na linha da janela
using AndamentoDoEnvio = std::function<void(const QString &texto)>;

// Envia uma versão nova quando o backup está ligado, este computador é o que envia e (sem forçar)
// os dados mudaram; a conclusão é chamada uma vez. A cópia, a impressão e a cifra rodam fora da linha
// da janela; sumir a rede dada cancela o envio, sem conclusão
void enviar(QNetworkAccessManager *rede, bool forcar, std::function<void(ResultadoEnvio, const QString &)> fim,
            AndamentoDoEnvio andamento = {});
// Ao fechar o programa: envia e espera no máximo 90 s, com "Pular desta vez" depois de 700 ms (o
// preparo em andamento para ao pular)
void enviarAoFechar(QWidget *parent);
// Verdadeiro depois que a recuperação pediu para o programa recomeçar (nesta execução)
bool reinicioPendente();

// --- Chave dos dados e ativação ---

// A chave dos dados da imobiliária (32 bytes; vazia quando este computador não tem). Fica no cofre
// de credenciais; só onde o sistema não tem cofre, em meu_cadastro.backup_chave_dados. Uma chave
// que chega pelo banco (banco antigo, restauração, entrada na rede) vai para o cofre aqui.
QByteArray chaveDados();
// Guarda a chave no cofre e esvazia a coluna; sem cofre no sistema, guarda na coluna. Falso quando
// não guardou (chave que não tem 32 bytes, cofre que recusou, banco que não gravou)
bool gravarChaveDados(const QByteArray &chave);
// A conta da chave no cofre: "backup_chave_dados@" + os 16 dígitos da pasta de dados
QString contaNoCofre();

// Ligado: backup_nuvem_ativo = 1, há chave dos dados e há token da API
bool ativo();
// backup_ultimo_envio como está gravado (vazio quando nunca enviou)
QString ultimoEnvio();

// Por que não dá para ativar neste computador antes mesmo da senha: sem o token da API a imobiliária não está
// cadastrada aqui (não há conta no servidor para o chaveiro); vazio quando há token
QString semContaParaAtivar();
// Liga o backup na nuvem com a senha nova: o chaveiro (que tranca uma chave nova dos dados, ou, em
// rede, a chave que este computador já tem, que é a da rede) e os dados de recuperação para o
// servidor. Conclusão uma vez: (true, "", chave de recuperação) ou (false, frase, "")
void ativar(QNetworkAccessManager *rede, const QString &senha,
            std::function<void(bool, const QString &, const QByteArray &)> fim);
// Em rede, com a chave dos dados, a ativação tranca a mesma chave (a da rede)
bool mantemAChaveAoAtivar();
// O que a ativação faz com a chave que este computador já tem, para a tela dizer antes da senha
// nova; vazio na primeira ativação
QString avisoDaAtivacao();

// A frase de um pedido recusado do serviço de backup
QString textoErroServidor(int status, const QJsonObject &resposta, const QString &erroRede);
// A frase dos pedidos de recuperação (parâmetros e recuperação da conta)
QString textoErroRecuperacao(int status, const QJsonObject &resposta, const QString &erroRede);

// --- Recuperação e versões ---

// A prova de recuperação da conta, feita aqui com a senha do backup (eSenha) ou a chave de
// recuperação; o segredo nunca sai do computador. A conclusão vem uma vez: (prova, "") ou ("", frase)
void comprovante(QNetworkAccessManager *rede, const QString &idSistema, bool eSenha, const QString &segredo,
                 std::function<void(const QByteArray &, const QString &)> fim);
// Recupera a conta num computador sem token: (true, "", token, nome do titular) ou (false, frase, "", "").
// Nada é gravado aqui
void recuperar(QNetworkAccessManager *rede, const QString &idSistema, bool eSenha, const QString &segredo,
               std::function<void(bool, const QString &, const QString &, const QString &)> fim);
// As versões guardadas, a mais recente primeiro (token vazio: o da conta). Lista vazia sem erro:
// a conta ainda não tem versão
void listarVersoes(QNetworkAccessManager *rede, const QString &token,
                   std::function<void(const QJsonArray &, const QString &)> fim);
// A chave dos dados aberta do chaveiro da versão dada (0: a atual) com a senha ou a chave de
// recuperação. Conclusão uma vez: (chave, "") ou ("", frase)
void chaveDaVersao(QNetworkAccessManager *rede, const QString &token, const QString &idSistema, int versao, bool eSenha,
                   const QString &segredo, std::function<void(const QByteArray &, const QString &)> fim,
                   bool perguntarSempre = false);
// Baixa o arquivo cifrado de uma versão, conferido pelo X-Backup-Sha256, para o destino
void baixarVersao(QNetworkAccessManager *rede, const QString &token, const QString &idVersao, const QString &destino,
                  std::function<void(qint64, qint64)> progresso, std::function<void(bool, const QString &)> fim);

// --- Para os testes ---

// O cofre por onde a chave dos dados passa; sem funções, o cofre do sistema (Cofre)
struct AcessoAoCofre
{
    std::function<Cofre::Leitura(const QString &servico, const QString &conta, QString *valor)> ler;
    std::function<bool(const QString &servico, const QString &conta, const QString &valor, bool *semCofre)> gravar;
};
void usarCofre(const AcessoAoCofre &acesso);

// --- envio e restauração ---

// Este computador é o que manda o backup: fora de uma rede, ou o responsável dela (que liga o
// backup por conta própria quando já tem a chave dos dados)
bool enviaDaqui();
// O envio em si, sem perguntar se é daqui; a conclusão é chamada uma vez
void enviarAgora(QNetworkAccessManager *rede, bool forcar, std::function<void(ResultadoEnvio, const QString &)> fim,
                 AndamentoDoEnvio andamento = {});
// A impressão dos dados de um arquivo de banco (64 dígitos hexadecimais), a mesma enquanto nada
// mudou fora da hora e da marca do último envio; vazia quando o arquivo não abre ou uma tabela não é lida.
// Só os dados da imobiliária contam: a sessão deste computador, a troca com a rede e as entradas e
// saídas do registro de atividades ficam de fora
QString impressaoDoBanco(const QString &caminho);

// Decifra a versão baixada em caminhoDb() + ".restaurar", com o estado do backup deste computador
// já gravado nela, para a partida seguinte pôr no lugar. Falso com a frase em *erro; o banco em uso
// e uma restauração preparada antes ficam como estavam
bool prepararRestauracao(const QString &baixado, const QByteArray &chave, const QString &token, int versaoChaveiro,
                         QString *erro = nullptr);
// O mesmo fora da linha da janela (a decifra e a conferência de um banco grande levam segundos): a conclusão
// vem uma vez, na linha da janela; quem chama confere se a sua tela ainda existe
void prepararRestauracaoDeFundo(const QString &baixado, const QByteArray &chave, const QString &token, int versaoChaveiro,
                                std::function<void(bool, const QString &)> fim);
// Abre uma cópia nova do programa (com "--reiniciando") e encerra esta pela saída da aplicação
void reiniciarSistema();

} // namespace BackupNuvem
