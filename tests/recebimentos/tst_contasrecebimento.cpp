/*
 * Exercises the receiving accounts end to end: rows are created through salvar, changed through
 * tornarPadrao, alternarAtiva or the editar dialog, then read back with porId, padrao and listar
 * to compare what was really stored. Tests that touch stored accounts create a BancoTeste first
 * and stop if ok() is false; counts over the whole table rely on it starting with no accounts. Raw
 * SQL is used where a state must be forced that the normal calls would not produce, such as two
 * marked defaults or a refused update. Dialog tests register their handler before calling editar,
 * because the handler works while the dialog is open.
 */
#include "comuns/CampoPix.h"
#include "recebimentos/ContasRecebimento.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Interacao;

// As contas de recebimento de cada grupo: uma padrão entre as ativas, as trocas de padrão e de situação,
// a descrição e o diálogo que grava.
class TstContasRecebimento : public QObject
{
    Q_OBJECT

private:
    // Saves an account with a valid CPF key unless told otherwise and returns its id. The tests
    // use the returned ids as proof of insertion and, since they grow, as the order of creation.
    static int conta(int grupo, const QString &tipo = QStringLiteral("pix"), const QString &chave = QStringLiteral("52998224725"),
                     const QString &pixTipo = QStringLiteral("cpf"))
    {
        ContasRecebimento::Conta c;
        c.idGrupo = grupo;
        c.nome = QStringLiteral("Conta %1").arg(tipo);
        c.tipo = tipo;
        c.pixTipo = pixTipo;
        c.pixChave = chave;
        QString erro;
        // A refused save only prints the reason; the caller notices it through the returned id. On
        // success salvar writes the new id into the struct it receives.
        if (!ContasRecebimento::salvar(c, &erro))
            qWarning() << erro;
        return c.id;
    }
    // Counts the marks in the table itself. padrao() would not do here: it falls back to an active
    // account when none is marked, so it hides both a missing mark and a duplicate one.
    static int padraoGravadas(int grupo)
    {
        return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_recebimento WHERE id_grupo = ? AND padrao = 1"),
                                  {grupo});
    }
    // Reduces a list to its ids, keeping the order, so that one comparison checks both which
    // accounts came back and in what sequence.
    static QList<int> ids(const QList<ContasRecebimento::Conta> &contas)
    {
        QList<int> l;
        for (const auto &c : contas)
            l << c.id;
        return l;
    }

private slots:
    void primeiraContaEhAPadrao()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const int a = conta(0);
        const int c = conta(0, QStringLiteral("caixa"));
        const int outroGrupo = conta(7);
        QVERIFY(a > 0 && c > a && outroGrupo > c);
        QVERIFY(ContasRecebimento::porId(a).padrao);
        QVERIFY(!ContasRecebimento::porId(c).padrao);
        // O grupo 7 ganha a sua própria padrão, sem mexer na da imobiliária
        QVERIFY(ContasRecebimento::porId(outroGrupo).padrao);
        QCOMPARE(padraoGravadas(0), 1);
        // padrao() and the stored mark must agree for each group; group 8 has no accounts, and the
        // answer there is an account with id 0, not an error.
        QCOMPARE(ContasRecebimento::padrao(0).id, a);
        QCOMPARE(ContasRecebimento::padrao(7).id, outroGrupo);
        QCOMPARE(ContasRecebimento::padrao(8).id, 0);
        // Nova conta entra ativa
        QVERIFY(ContasRecebimento::porId(c).ativo);
    }

    void caixaNaoGuardaChave()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        // The helper sends a key and the type "cpf" along with "caixa", so the empty fields below
        // show that salvar dropped them.
        const int id = conta(0, QStringLiteral("caixa"), QStringLiteral("52998224725"));
        const ContasRecebimento::Conta c = ContasRecebimento::porId(id);
        QCOMPARE(c.tipo, QStringLiteral("caixa"));
        QVERIFY(c.pixChave.isEmpty());
        QVERIFY(c.pixTipo.isEmpty());
        // De "pix" para "caixa": a chave sai ao gravar
        const int pix = conta(0);
        ContasRecebimento::Conta p = ContasRecebimento::porId(pix);
        QCOMPARE(p.pixChave, QStringLiteral("52998224725"));
        p.tipo = QStringLiteral("caixa");
        QVERIFY(ContasRecebimento::salvar(p));
        QVERIFY(ContasRecebimento::porId(pix).pixChave.isEmpty());
    }

    void salvarNaoMexeNaLigacaoNemNaSituacao()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const int id = conta(0, QStringLiteral("automatica"));
        // The server link is written by SQL and the row is read afterwards, so the edited copy
        // starts with the link, the default mark and the active state as stored.
        BancoTeste::exec(QStringLiteral("UPDATE contas_recebimento SET conta_servidor = '881' WHERE id = ?"), {id});
        ContasRecebimento::Conta c = ContasRecebimento::porId(id);
        c.tipo = QStringLiteral("pix");
        c.nome = QStringLiteral("  Sicoob  ");
        // These two values must be ignored when an existing account is saved: the copy says false
        // for both, yet the row keeps true. Only tornarPadrao and alternarAtiva are meant to move
        // them, as they keep the rest of the group consistent.
        c.padrao = false;
        c.ativo = false;
        QVERIFY(ContasRecebimento::salvar(c));
        const ContasRecebimento::Conta lida = ContasRecebimento::porId(id);
        // Spaces around the name are trimmed on the way to the table.
        QCOMPARE(lida.nome, QStringLiteral("Sicoob"));
        QCOMPARE(lida.contaServidor, QStringLiteral("881"));
        QVERIFY(lida.padrao);
        QVERIFY(lida.ativo);
    }

    void listarPadraoPrimeiro()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const int a = conta(3);
        const int c = conta(3);
        const int d = conta(3);
        // The newest account gets the mark, so finding it at the head of the list can't be a
        // result of id order.
        ContasRecebimento::tornarPadrao(d, 3);
        ContasRecebimento::alternarAtiva(c);
        // With false the deactivated account is still listed; with true it is left out. The group
        // filter holds in both cases, so group 4 comes back empty.
        QCOMPARE(ids(ContasRecebimento::listar(3, false)), (QList<int>{d, a, c}));
        QCOMPARE(ids(ContasRecebimento::listar(3, true)), (QList<int>{d, a}));
        QVERIFY(ContasRecebimento::listar(4, false).isEmpty());
    }

    void tornarPadraoTiraAsOutras()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const int a = conta(0);
        const int c = conta(0);
        const int d = conta(0);
        const int deOutro = conta(9);
        ContasRecebimento::alternarAtiva(d);
        // Uma desativada marcada como padrão à mão também perde a marca
        BancoTeste::exec(QStringLiteral("UPDATE contas_recebimento SET padrao = 1 WHERE id = ?"), {d});
        // At this point both a and d carry the mark in group 0. One call has to clear the two,
        // active or not, and leave group 9 alone.
        ContasRecebimento::tornarPadrao(c, 0);
        QVERIFY(ContasRecebimento::porId(c).padrao);
        QVERIFY(!ContasRecebimento::porId(a).padrao);
        QVERIFY(!ContasRecebimento::porId(d).padrao);
        QCOMPARE(padraoGravadas(0), 1);
        QVERIFY(ContasRecebimento::porId(deOutro).padrao);
        QCOMPARE(ContasRecebimento::padrao(0).id, c);
    }

    void desativarEReativar()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const int a = conta(0);
        const int c = conta(0);
        const int d = conta(0);
        // The mark goes to the middle account so that deactivating it leaves two candidates, a and
        // d, and the choice of the smaller id can be seen.
        ContasRecebimento::tornarPadrao(c, 0);

        // A padrão desativada passa a vez para a ativa de menor id
        ContasRecebimento::alternarAtiva(c);
        QVERIFY(!ContasRecebimento::porId(c).ativo);
        QVERIFY(!ContasRecebimento::porId(c).padrao);
        QVERIFY(ContasRecebimento::porId(a).padrao);
        QCOMPARE(padraoGravadas(0), 1);

        // Reativada num grupo que já tem padrão: fica só ativa
        ContasRecebimento::alternarAtiva(c);
        QVERIFY(ContasRecebimento::porId(c).ativo);
        QVERIFY(!ContasRecebimento::porId(c).padrao);
        QCOMPARE(ContasRecebimento::padrao(0).id, a);

        // Todas desativadas: nenhuma padrão, e a cobrança vai sem PIX
        for (int id : {a, c, d})
            ContasRecebimento::alternarAtiva(id);
        // Traced through the loop: a is the default, so its mark passes to c, then from c to d,
        // and when d goes off no active account is left to take it.
        QCOMPARE(padraoGravadas(0), 0);
        const ContasRecebimento::Conta nenhuma = ContasRecebimento::padrao(0);
        QCOMPARE(nenhuma.id, 0);
        QCOMPARE(ContasRecebimento::descrever(nenhuma), QStringLiteral("nenhuma conta: as cobranças vão sem PIX"));
        // Deactivating never deletes: the three rows are still there for a later reactivation.
        QCOMPARE(ContasRecebimento::listar(0, false).size(), 3);

        // Reativar uma num grupo sem ativas faz dela a padrão
        ContasRecebimento::alternarAtiva(d);
        // d has the largest id of the three and still gets the mark, since it is the only active
        // one.
        QVERIFY(ContasRecebimento::porId(d).padrao);
        QCOMPARE(ContasRecebimento::padrao(0).id, d);

        // Conta que não existe: nada muda
        ContasRecebimento::alternarAtiva(99999);
        QCOMPARE(padraoGravadas(0), 1);
    }

    void padraoSemMarcaCaiNaDeMenorId()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        // Contas vindas de fora sem nenhuma marcada: as cobranças usam a ativa de menor id
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_recebimento (id, id_grupo, tipo, pix_tipo, pix_chave, padrao, ativo) "
                                        "VALUES (30, 2, 'pix', 'email', 'b@x.com', 0, 1), (20, 2, 'pix', 'email', 'a@x.com', 0, 1), "
                                        "(10, 2, 'pix', 'email', 'z@x.com', 0, 0)"));
        // The rows go in as 30, 20, 10 and the smallest id is inactive, so 20 can only come from
        // choosing the lowest id among the active ones, not from insertion order or the lowest id
        // overall.
        QCOMPARE(ContasRecebimento::padrao(2).id, 20);
        QCOMPARE(ContasRecebimento::padrao(2).pixChave, QStringLiteral("a@x.com"));
    }

    // As gravações que não acontecem dizem por quê e não deixam o grupo pela metade: a conta nova sem a marca
    // de padrão não entra; a conta apagada em outro computador não é "gravada"; trocar a padrão e desativar falham
    void gravacoesQueFalham()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        // The trigger rejects any UPDATE that sets padrao but lets an INSERT through. A new
        // account is therefore inserted first and fails only when it is marked as default.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE OF padrao ON contas_recebimento "
                                                "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        ContasRecebimento::Conta nova;
        nova.idGrupo = 4;
        nova.tipo = QStringLiteral("pix");
        nova.pixTipo = QStringLiteral("cpf");
        nova.pixChave = QStringLiteral("52998224725");
        QString erro;
        QVERIFY(!ContasRecebimento::salvar(nova, &erro));
        QVERIFY2(erro.contains(QStringLiteral("disco cheio")), qPrintable(erro));
        // ABORT undoes just the statement that failed, so an empty table means salvar also took
        // back the insert that came before it.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_recebimento")), 0);
        // The trigger has to go before the next accounts are created, because the first one of the
        // group needs its mark.
        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));

        const int a = conta(4);
        const int c = conta(4);
        QVERIFY(a > 0 && c > 0);
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE OF padrao ON contas_recebimento "
                                                "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        // Cleared so that the message left by the previous failure can't satisfy the next check.
        erro.clear();
        QVERIFY(!ContasRecebimento::tornarPadrao(c, 4, &erro));
        QVERIFY(erro.contains(QStringLiteral("disco cheio")));
        erro.clear();
        // a is the default, so deactivating it also has to move the mark, and that is the update
        // the trigger refuses. Both changes must fail together: below, a is still the default and
        // still active.
        QVERIFY(!ContasRecebimento::alternarAtiva(a, &erro));
        QVERIFY(erro.contains(QStringLiteral("disco cheio")));
        QCOMPARE(ContasRecebimento::padrao(4).id, a);
        QVERIFY(ContasRecebimento::porId(a).ativo);
        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));

        // The copy is taken before the row is deleted, so it keeps a valid id and salvar treats it
        // as an existing account. An UPDATE that matches no row is not an SQL error, so the
        // missing row has to be detected separately.
        ContasRecebimento::Conta apagada = ContasRecebimento::porId(c);
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM contas_recebimento WHERE id = ?"), {c}));
        apagada.nome = QStringLiteral("Outra");
        QVERIFY(!ContasRecebimento::salvar(apagada, &erro));
        QCOMPARE(erro, QStringLiteral("A conta não existe mais (foi apagada, talvez em outro computador da rede)."));
        QVERIFY(!ContasRecebimento::alternarAtiva(c, &erro));
        // Only a remains: the refused save did not insert the deleted account again.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_recebimento")), 1);
    }

    void contaQueNaoExiste()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const ContasRecebimento::Conta c = ContasRecebimento::porId(123);
        // An id of 0 is the sign that nothing was found. The active flag is no use for that, since
        // an empty account already starts as active.
        QCOMPARE(c.id, 0);
        QVERIFY(c.ativo);
        QVERIFY(!c.padrao);
        QVERIFY(c.nome.isEmpty() && c.tipo.isEmpty() && c.pixChave.isEmpty());
    }

    // Qt Test calls the slot with the _data suffix first and then runs nomeDoTipo once per row,
    // fetching the columns by name.
    void nomeDoTipo_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("nome");
        QTest::newRow("pix") << "pix" << "PIX simples";
        QTest::newRow("automatica") << "automatica" << "PIX com baixa automática";
        QTest::newRow("caixa") << "caixa" << "Caixa (sem PIX)";
        // Codes outside the known ones, and an empty code, fall back to the simple PIX name
        // instead of giving an empty text.
        QTest::newRow("outro") << "boleto" << "PIX simples";
        QTest::newRow("vazio") << "" << "PIX simples";
    }
    void nomeDoTipo()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, nome);
        QCOMPARE(ContasRecebimento::nomeDoTipo(codigo), nome);
    }

    // The rows fix the format: name, type in parentheses, then the key with its label. Without a
    // name the type stands alone, without parentheses, and without a key the part after the dot
    // disappears.
    void descrever_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("pixTipo");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("texto");
        QTest::newRow("cpf") << "Sicoob" << "pix" << "cpf" << "52998224725" << "Sicoob (PIX simples) · CPF 529.982.247-25";
        // The CNPJ mask accepts letters and cuts the 14 characters into 2, 3, 3, 4 and 2: 12, ABC,
        // 345, 01DE, 35.
        QTest::newRow("cnpj alfanumérico") << "" << "automatica" << "cnpj" << "12ABC34501DE35"
                                           << "PIX com baixa automática · CNPJ 12.ABC.345/01DE-35";
        QTest::newRow("email") << "BB" << "pix" << "email" << "ana@imob.com" << "BB (PIX simples) · E-mail ana@imob.com";
        QTest::newRow("celular") << "BB" << "pix" << "celular" << "+5549999990000" << "BB (PIX simples) · Celular +5549999990000";
        // The mask is applied only to a key of full length; a shorter one is shown as typed, so
        // the text never suggests digits that are not there.
        QTest::newRow("cpf curto fica como está") << "BB" << "pix" << "cpf" << "123" << "BB (PIX simples) · CPF 123";
        QTest::newRow("tipo desconhecido é CPF") << "BB" << "pix" << "xyz" << "k" << "BB (PIX simples) · CPF k";
        // For "caixa" the key is left out even when the struct still carries one.
        QTest::newRow("caixa sem chave") << "Cofre" << "caixa" << "cpf" << "52998224725" << "Cofre (Caixa (sem PIX))";
        QTest::newRow("sem chave") << "" << "pix" << "" << "" << "PIX simples";
    }
    void descrever()
    {
        QFETCH(QString, nome);
        QFETCH(QString, tipo);
        QFETCH(QString, pixTipo);
        QFETCH(QString, chave);
        QFETCH(QString, texto);
        ContasRecebimento::Conta c;
        // Any id other than 0 will do. An account with id 0 is described as "nenhuma conta", which
        // would hide the text under test.
        c.id = 5;
        c.nome = nome;
        c.tipo = tipo;
        c.pixTipo = pixTipo;
        c.pixChave = chave;
        QCOMPARE(ContasRecebimento::descrever(c), texto);
    }

    // O diálogo: CPF errado mostra o motivo e fica aberto; corrigido, grava os 11 dígitos
    void dialogoNovaContaConfereAChave()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        CaixaLida vazia;
        CaixaLida errada;
        QString intro;
        QString dica;
        // Registered before editar, which does not return until the dialog closes. The texts are
        // copied into outer variables because the dialog's widgets can't be relied on afterwards.
        quandoModal(QStringLiteral("Nova conta de recebimento"), [&](QWidget *dlg) {
            for (QLabel *l : dlg->findChildren<QLabel *>())
                if (l->text().startsWith(QStringLiteral("Uma conta onde")))
                    intro = l->text();
            dica = dlg->findChild<QLabel *>(QStringLiteral("dicaDoTipo"))->text();
            digitar(dlg->findChild<QLineEdit *>(QStringLiteral("nomeConta")), QStringLiteral("  Sicoob "));
            auto *pix = dlg->findChild<CampoPix *>();
            // The answer to the message box is prepared before the click, as the click itself
            // waits until the box is closed.
            responderCaixa(QStringLiteral("OK"), &vazia);
            clicar(botao(dlg, QStringLiteral("Salvar")));
            // The last digit is wrong on purpose. For 529.982.247-2x the weighted sum of the first
            // ten digits is 347, and 3470 mod 11 gives 5, so 25 is valid and 24 is not.
            digitar(pix->campoChave(), QStringLiteral("529.982.247-24"));
            responderCaixa(QStringLiteral("OK"), &errada);
            clicar(botao(dlg, QStringLiteral("Salvar")));
            QVERIFY(dlg->isVisible());
            QCOMPARE(pix->campoChave()->text(), QStringLiteral("529.982.247-24"));
            // The rejected key is still in the field, so it is replaced rather than typed after
            // the old text.
            substituir(pix->campoChave(), QStringLiteral("529.982.247-25"));
            digitar(dlg->findChild<QLineEdit *>(QStringLiteral("cidadeConta")), QStringLiteral(" Joaçaba "));
            clicar(botao(dlg, QStringLiteral("Salvar")));
        });
        // Group 0 and id 0 open the dialog for a new account; true means that it was saved.
        QVERIFY(ContasRecebimento::editar(nullptr, 0, 0));
        QCOMPARE(intro, QStringLiteral("Uma conta onde você recebe os <b>aluguéis</b>."));
        QVERIFY(dica.startsWith(QStringLiteral("O PIX vai nas cobranças com a chave acima")));
        QCOMPARE(vazia.titulo, QStringLiteral("Conta de recebimento"));
        QCOMPARE(vazia.texto, QStringLiteral("Informe a chave PIX da conta."));
        QCOMPARE(errada.titulo, QStringLiteral("Conta de recebimento"));
        QCOMPARE(errada.texto, QStringLiteral("Chave PIX: CPF inválido. Confira os 11 números."));
        const ContasRecebimento::Conta c = ContasRecebimento::padrao(0);
        QVERIFY(c.id > 0);
        // Being the first account of its group, it becomes the default without the dialog asking.
        QVERIFY(c.padrao);
        QCOMPARE(c.nome, QStringLiteral("Sicoob"));
        QCOMPARE(c.tipo, QStringLiteral("pix"));
        QCOMPARE(c.pixTipo, QStringLiteral("cpf"));
        QCOMPARE(c.pixChave, QStringLiteral("52998224725"));
        QCOMPARE(c.cidade, QStringLiteral("Joaçaba"));
        QCOMPARE(ContasRecebimento::descrever(c), QStringLiteral("Sicoob (PIX simples) · CPF 529.982.247-25"));
    }

    void dialogoCaixaGravaSemChave()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const int existente = conta(4);
        QString intro;
        QString dica;
        // Starts as true so that the false expected at the end can only come from the dialog.
        bool chaveLigada = true;
        quandoModal(QStringLiteral("Alterar a conta de recebimento"), [&](QWidget *dlg) {
            for (QLabel *l : dlg->findChildren<QLabel *>())
                if (l->text().startsWith(QStringLiteral("Uma conta onde")))
                    intro = l->text();
            auto *tipo = dlg->findChild<QComboBox *>(QStringLiteral("tipoConta"));
            QCOMPARE(tipo->currentData().toString(), QStringLiteral("pix"));
            // The item is found by its stored code, so the test does not depend on the visible
            // label or its position.
            tipo->setCurrentIndex(tipo->findData(QStringLiteral("caixa")));
            dica = dlg->findChild<QLabel *>(QStringLiteral("dicaDoTipo"))->text();
            chaveLigada = dlg->findChild<CampoPix *>()->isEnabled();
            clicar(botao(dlg, QStringLiteral("Salvar")));
        });
        QVERIFY(ContasRecebimento::editar(nullptr, 4, existente));
        // The introduction depends on the group: group 0 speaks of rents, while group 4 speaks of
        // the condominium's own account.
        QCOMPARE(intro, QStringLiteral("Uma conta onde o <b>condomínio</b> recebe as cotas (a conta do condomínio, não a de "
                                       "quem administra)."));
        QCOMPARE(dica, QStringLiteral("Recebe em mãos ou por depósito: as cobranças vão <b>sem PIX</b>."));
        QVERIFY(!chaveLigada);
        const ContasRecebimento::Conta c = ContasRecebimento::porId(existente);
        QCOMPARE(c.tipo, QStringLiteral("caixa"));
        QVERIFY(c.pixChave.isEmpty() && c.pixTipo.isEmpty());
        // Still one row: the dialog changed the existing account instead of adding another.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_recebimento")), 1);
    }

    void dialogoLigadaNoBanco()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const int id = conta(0, QStringLiteral("automatica"));
        BancoTeste::exec(QStringLiteral("UPDATE contas_recebimento SET conta_servidor = '77' WHERE id = ?"), {id});
        QStringList dicas;
        quandoModal(QStringLiteral("Alterar a conta de recebimento"), [&](QWidget *dlg) {
            auto *tipo = dlg->findChild<QComboBox *>(QStringLiteral("tipoConta"));
            auto *dica = dlg->findChild<QLabel *>(QStringLiteral("dicaDoTipo"));
            dicas << dica->text();
            // Leaving the automatic type and coming back must show the same hint as on opening, so
            // the link to the bank survives a change of type inside the dialog.
            tipo->setCurrentIndex(tipo->findData(QStringLiteral("pix")));
            tipo->setCurrentIndex(tipo->findData(QStringLiteral("automatica")));
            dicas << dica->text();
            clicar(botao(dlg, QStringLiteral("Cancelar")));
        });
        // Cancelling returns false, which is how the caller can tell that nothing was saved.
        QVERIFY(!ContasRecebimento::editar(nullptr, 0, id));
        const QString ligada = QStringLiteral("✔ Ligada no banco (conta nº 77 no servidor): a cobrança é criada no banco e o "
                                              "pagamento dá baixa sozinho.");
        QCOMPARE(dicas, (QStringList{ligada, ligada}));

        // Sem a ligação, a automática avisa o que falta
        QString naoLigada;
        quandoModal(QStringLiteral("Nova conta de recebimento"), [&](QWidget *dlg) {
            auto *tipo = dlg->findChild<QComboBox *>(QStringLiteral("tipoConta"));
            tipo->setCurrentIndex(tipo->findData(QStringLiteral("automatica")));
            naoLigada = dlg->findChild<QLabel *>(QStringLiteral("dicaDoTipo"))->text();
            clicar(botao(dlg, QStringLiteral("Cancelar")));
        });
        QVERIFY(!ContasRecebimento::editar(nullptr, 0, 0));
        QCOMPARE(naoLigada, QStringLiteral("<span style='color:#b08900'>Depois de salvar, escolha a conta na lista e clique em "
                                           "<b>Baixa automática...</b> para ligar no banco. Até lá, ela funciona como "
                                           "<b>PIX simples</b>, com a chave acima.</span>"));
        // The only row is the one created at the start; the cancelled new account left nothing
        // behind.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_recebimento")), 1);
    }
};

// With the widgets module in use this main creates a QApplication, which the dialogs need. The
// .moc include comes after the class because Q_OBJECT is declared in a .cpp and its generated code
// needs the full definition.
QTEST_MAIN(TstContasRecebimento)
#include "tst_contasrecebimento.moc"
