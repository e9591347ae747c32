#pragma once

#include <QDate>
#include <QDateEdit>

// Campo de data que pode ficar vazio: a data mínima (01/01/1900) faz as vezes de "sem data" e aparece em
// branco, em vez de uma data inventada (o 14/09/1752 do QDateEdit). Ao primeiro clique ou tecla num campo
// vazio ele começa em hoje, e o calendário abre no mês de hoje, não no da data mínima.
class CampoData : public QDateEdit
{
public:
    explicit CampoData(QWidget *parent = nullptr);

    // A data inválida deixa o campo vazio
    void definir(const QDate &data);
    // Inválida quando o campo está vazio
    QDate data() const;
    bool vazio() const;
    static QDate semData();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void comecarEmHoje();
};
