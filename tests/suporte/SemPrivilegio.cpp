/*
 * Clears from the thread's effective set the two Linux capabilities that bypass file permissions,
 * and puts the saved sets back on destruction. Pid 0 in the header means the calling thread, so
 * the object has to be created and destroyed on the same one.
 */
#include "SemPrivilegio.h"

#include <cstring>
#include <initializer_list>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool lerCapacidades(__user_cap_data_struct *dados)
{
    __user_cap_header_struct cabecalho{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &cabecalho, dados) == 0;
}

bool gravarCapacidades(__user_cap_data_struct *dados)
{
    __user_cap_header_struct cabecalho{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &cabecalho, dados) == 0;
}

bool temEfetiva(const __user_cap_data_struct *dados, int capacidade)
{
    // Each set spans two 32-bit words: CAP_DAC_OVERRIDE is 1, so it is bit 1 of word 0.
    return (dados[capacidade / 32].effective & (1u << (capacidade % 32))) != 0;
}

static_assert(sizeof(__user_cap_data_struct[2]) == sizeof(unsigned[6]), "as capacidades guardadas cabem em m_antes");

} // namespace

SemPrivilegio::SemPrivilegio()
{
    __user_cap_data_struct dados[2];
    if (!lerCapacidades(dados))
        return;
    std::memcpy(m_antes, dados, sizeof dados);
    if (!temEfetiva(dados, CAP_DAC_OVERRIDE) && !temEfetiva(dados, CAP_DAC_READ_SEARCH)) {
        m_ok = true;
        return;
    }
    // Only the effective set loses them; they stay in the permitted set, which is what lets the
    // destructor raise them again.
    for (int capacidade : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        dados[capacidade / 32].effective &= ~(1u << (capacidade % 32));
    m_mudou = gravarCapacidades(dados);
    __user_cap_data_struct agora[2];
    m_ok = m_mudou && lerCapacidades(agora) && !temEfetiva(agora, CAP_DAC_OVERRIDE)
           && !temEfetiva(agora, CAP_DAC_READ_SEARCH);
}

SemPrivilegio::~SemPrivilegio()
{
    if (!m_mudou)
        return;
    __user_cap_data_struct dados[2];
    std::memcpy(dados, m_antes, sizeof dados);
    gravarCapacidades(dados);
}
