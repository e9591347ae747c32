#pragma once

#include <QString>

#include <functional>

class QDateTimeEdit;
class QObject;
class QWidget;

// Como se digita uma data em todos os campos de data, do produto e dos módulos compartilhados. A data se
// digita com ou sem as barras (20122026 e 20/12/2026 dão 20/12/2026): o primeiro dígito começa uma data
// nova no lugar da mostrada, os seguintes entram pela direita e as barras aparecem sozinhas; Ctrl+A e
// digitar troca a data. O que ainda não é uma data (pela metade, 31/02/2027, fora do intervalo do campo)
// fica como foi digitado, nunca trocado por outra data: Enter e a gravação (conferirDatas) dizem o que há,
// com o nome do campo; Esc volta à data de antes. Tab e Shift+Tab saem do campo como de qualquer outro, com
// o que foi digitado (a gravação o confere). Vale para os formatos só de números ("dd/MM/yyyy",
// "MM/yyyy", "dd/MM/yyyy HH:mm"); num editor de outro formato nada muda.
namespace OndrelDatas {

// Liga essa digitação no editor (uma vez só; chamar de novo não muda nada)
void digitarComoData(QDateTimeEdit *editor);
// Desliga e desfaz a digitação: o destrutor de um editor que a usa chama antes de o editor se desfazer (sem
// isso ela ainda se desliga sozinha no primeiro evento da destruição, antes de ler o editor)
void pararDeDigitar(QDateTimeEdit *editor);

// O que foi digitado e não é a data do editor: o motivo, pronto para mostrar ("Vencimento: a data
// 31/02/2027 não existe. Confira o dia e o mês."); vazio quando o editor mostra a sua data
QString problemaDe(const QDateTimeEdit *editor);

// Antes de gravar: o primeiro editor de data (ativo e à vista) de raiz com o que foi digitado sem virar
// data é dito ao usuário e recebe o foco; falso então, e nada se grava
bool conferirDatas(QWidget *raiz);

// A função é chamada a cada mudança do que o editor mostra pela digitação, também enquanto ainda não é
// uma data (o dateChanged só vem com a data completa): quem mostra algo ao vivo acompanha o que se digita.
// Deixa de ser chamada quando o contexto é destruído
void aoDigitar(QDateTimeEdit *editor, QObject *contexto, std::function<void()> funcao);

// Os dígitos no padrão ("#" é um dígito; o resto se copia, até os dígitos acabarem)
QString noPadrao(const QString &digitos, const QString &padrao);
// O mesmo, e quando os dígitos acabam logo antes de um separador ele já aparece ("12" em ##/##/#### dá 12/)
QString mascaraDeData(const QString &digitos, const QString &padrao);

} // namespace OndrelDatas
