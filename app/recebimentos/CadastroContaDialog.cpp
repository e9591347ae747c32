#include "recebimentos/CadastroContaDialog.h"

// Provisório: o cadastro da conta no serviço chega com a baixa automática.
CadastroContaDialog::CadastroContaDialog(QNetworkAccessManager *rede, const QString &ambiente, const QString &contaId,
                                         bool daEmpresa, const QString &apelido, const QString &, const QString &,
                                         bool soCodigo, QWidget *parent)
    : QDialog(parent), m_rede(rede), m_ambiente(ambiente), m_contaId(contaId), m_daEmpresa(daEmpresa), m_apelido(apelido)
{
    montar(soCodigo);
}

void CadastroContaDialog::montar(bool) {}
void CadastroContaDialog::carregarBancos() {}
void CadastroContaDialog::bancoMudou() {}
void CadastroContaDialog::conferirCampos() {}
void CadastroContaDialog::escolherArquivo() {}
void CadastroContaDialog::enviar() {}
void CadastroContaDialog::confirmar() {}
void CadastroContaDialog::mostrarPassoCodigo(const QString &) {}
bool CadastroContaDialog::exigeCertificado() const { return !m_listaUsavel; }
bool CadastroContaDialog::exigeToken() const { return false; }
