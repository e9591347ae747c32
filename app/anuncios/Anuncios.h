#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QNetworkAccessManager;

// Anúncios dos imóveis na vitrine da imobiliária e no portal da cidade.
class Anuncios
{
public:
    struct Anuncio
    {
        int idImovel = 0;
        QString situacao = QStringLiteral("rascunho"); // 'publicado' = no ar
        QString codigo; // o código do anúncio no site
        QString titulo;
        int idCorretor = 0;
        QString alteradoEm;
        QString enviadoEm;
        QStringList fotos;
        bool guardado = false; // há linha em anuncios
    };

    // O anúncio guardado, ou um novo (não enviado) montado a partir do imóvel
    static Anuncio carregar(int idImovel);
    // Publica (ou pausa) no site; a conclusão recebe (sucesso, texto do erro)
    static void enviar(QNetworkAccessManager *rede, int idImovel, const QString &situacao,
                       std::function<void(bool, const QString &)> concluido);
    // === jpeg limpo ===
    // JPEG sem metadados: reduzido (sem aumentar) até o maior lado caber, sobre fundo branco, na
    // primeira qualidade de 85 a 40 (de 5 em 5) que cabe no limite de bytes; vazio quando não dá
    static QByteArray jpegLimpo(const class QImage &imagem, int maiorLado, int limiteBytes);
    // Verdadeiro salvo quando a leitura dos segmentos chega à imagem (SOS) sem passar por um APP1
    static bool temMetadados(const QByteArray &jpeg);
    // === fim jpeg limpo ===
};
