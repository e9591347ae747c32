#pragma once

#include <QString>

// O cofre de verdade para um teste: o processo se troca (exec) por ele mesmo dentro de
// dbus-run-session, com um gnome-keyring destravado e HOME e pastas XDG temporárias, para nunca
// tocar o chaveiro de quem roda os testes. Chamado no começo do teste (no construtor da classe de
// teste); dentro da sessão volta sem fazer nada. Vazio quando entrou (ou já estava dentro); senão o
// motivo, com o qual o teste falha (sem o cofre de verdade ele não prova nada).
namespace SessaoDoCofre {

QString entrar();

} // namespace SessaoDoCofre
