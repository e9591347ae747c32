#pragma once

#include <QString>

// A trava da pasta de dados: uma trava do sistema operacional (flock no POSIX, LockFileEx no Windows) sobre um
// arquivo que fica aberto enquanto o processo vive. O sistema a solta quando o processo acaba, de qualquer
// jeito que acabe (fechado, derrubado, o computador desligado), e de várias cópias que partem juntas só uma a
// consegue, seja qual for o conteúdo do arquivo. O arquivo nunca é apagado nem criado de novo pelo programa;
// o que ele diz de quem o tem (processo, computador) só serve à mensagem de quem foi recusado.
namespace TravaDaPasta {

// Toma a trava `arquivo` para este processo, até ele acabar; espera até esperaMs por quem a tem. Falso com o
// texto pronto para mostrar em *erro quando outra cópia a tem (o texto diz a pasta de dados e, quando a cópia
// é de outro computador, o nome dele e o que fazer se ele não está mais com o programa aberto) e quando no
// lugar do arquivo há uma pasta ou um atalho (o texto diz o que apagar)
bool tomar(const QString &arquivo, const QString &pastaDeDados, int esperaMs, QString *erro = nullptr);

// Solta a trava deste processo (os testes que trocam de pasta de dados); o arquivo fica
void soltar();

} // namespace TravaDaPasta
