// O celular do vistoriador no editor de vistoria: o diálogo do link, a situação e a busca do que chegou.

#include "vistorias/VistoriaDialog.h"

void VistoriaDialog::abrirCelular() {}

void VistoriaDialog::receberDoCelular(bool) {}

void VistoriaDialog::mostrarSituacaoCelular() {}
