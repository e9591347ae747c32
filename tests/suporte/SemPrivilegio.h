#pragma once

// Enquanto existe, esta linha de execução não passa por cima das permissões dos arquivos: quem roda os testes
// como root (num contêiner de CI) tem as capacidades CAP_DAC_OVERRIDE e CAP_DAC_READ_SEARCH tiradas do
// conjunto efetivo, e uma pasta sem permissão de gravar recusa como recusaria a um usuário comum. Ao sair
// devolve o que havia. Fora do root não muda nada.
class SemPrivilegio
{
public:
    SemPrivilegio();
    ~SemPrivilegio();
    SemPrivilegio(const SemPrivilegio &) = delete;
    SemPrivilegio &operator=(const SemPrivilegio &) = delete;

    // As permissões valem agora (não é root, ou as capacidades saíram)
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    bool m_mudou = false;
    unsigned m_antes[6] = {};
};
