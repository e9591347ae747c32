#pragma once

#include <QDate>
#include <QDateEdit>

class QDateTimeEdit;

// O campo de data de todas as telas. A digitação é a de OndrelDatas (a mesma dos campos de data dos
// módulos compartilhados): com ou sem as barras, por cima da data mostrada, e o que não é uma data fica
// como foi digitado até Enter ou a gravação (conferirDatas) dizerem o que há.
// O campo pode ficar vazio quando tem o texto especial: a data mínima faz as vezes de "sem data". O campo
// novo sem data começa vazio (01/01/1900 aparece em branco, em vez do 14/09/1752 do QDateEdit), e o
// calendário de um campo vazio abre no mês de hoje.
class CampoData : public QDateEdit
{
    Q_OBJECT
public:
    // Campo que pode ficar vazio; começa vazio
    explicit CampoData(QWidget *parent = nullptr);
    // Campo sempre com uma data; começa nesta
    explicit CampoData(const QDate &data, QWidget *parent = nullptr);
    // A digitação sai antes do editor: os eventos da destruição não chegam a ela
    ~CampoData() override;

    // A data inválida deixa o campo vazio
    void definir(const QDate &data);
    // Inválida quando o campo está vazio
    QDate data() const;
    bool vazio() const;
    static QDate semData();

    // O que foi digitado e não é a data do campo: o motivo, pronto para mostrar; vazio quando o campo
    // mostra a sua data
    QString problema() const;
    // Os de OndrelDatas, para as telas: antes de gravar, o primeiro campo de data (ativo) de raiz com o que
    // foi digitado sem virar data é dito ao usuário e recebe o foco (falso então, e nada se grava); a
    // mesma digitação num editor de data e hora ("dd/MM/yyyy HH:mm")
    static bool conferirDatas(QWidget *raiz);
    static void digitarComoData(QDateTimeEdit *editor);
    static QString problemaDe(const QDateTimeEdit *editor);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void comecarEmHoje();
};
