#include "janela/Partida.h"

int main(int argc, char *argv[]) { return Partida::executar(argc, argv); }
