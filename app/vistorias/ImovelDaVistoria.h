#pragma once

// O imóvel de que as telas das vistorias falam: o do contrato da vistoria.
namespace ImovelDaVistoria {

// id_imovel do contrato; 0 quando o contrato não existe ou a consulta falha
int doContrato(int idContrato);

} // namespace ImovelDaVistoria
