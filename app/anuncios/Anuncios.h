#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QImage;
class QNetworkAccessManager;

// Anúncios dos imóveis na vitrine da imobiliária e no portal da cidade: o anúncio guardado aqui, as
// fotos limpas, as configurações da vitrine e os pedidos à API web (conferir, publicar, pausar, tirar
// do ar, baixar as fotos). Tudo na thread da interface; as conclusões rodam uma vez só.
class Anuncios
{
public:
    using Pares = QList<QPair<QString, QString>>;
    using Conclusao = std::function<void(bool ok, const QString &mensagem)>;

    struct Foto
    {
        QString id; // 16 dígitos hexadecimais minúsculos
        int ordem = 0;
        bool capa = false;
    };

    struct Anuncio
    {
        int id_imovel = 0;
        bool existe = false; // há linha em anuncios
        QString situacao = QStringLiteral("rascunho"); // "rascunho", "publicado" ou "pausado"
        QString titulo;
        QString descricao;
        QString tipo;
        QString finalidade = QStringLiteral("residencial");
        double valor_aluguel = 0;
        double valor_condominio = 0;
        double valor_iptu = 0;
        bool aceita_animais = false;
        bool mostrar_endereco = false;
        QString negocio = QStringLiteral("aluguel");
        double valor_venda = 0;
        QString pacote_venda;
        int id_corretor = 0;
        QString corretor_creci;
        bool destaque = false;
        // do cadastro do imóvel
        double area_m2 = 0;
        int quartos = 0;
        int suites = 0;
        int banheiros = 0;
        int vagas = 0;
        bool mobiliado = false;
        // do site
        QString codigo_ibge;
        QString codigo;
        QString url;
        QString situacao_servidor;
        QString motivo_fora_do_portal;
        bool no_portal = false;
        QString alterado_em;
        QString enviado_em;
        QList<Foto> fotos;
    };

    // O que o anúncio lê do cadastro do imóvel
    struct DadosDoImovel
    {
        QString tipo, identificacao, endereco, nr, complemento, bairro, cep, cidade, uf;
        double area_m2 = 0;
    };

    // As configurações da vitrine (cfg_app, chaves "anuncio_")
    struct Vitrine
    {
        QString nome;
        QString creci;
        QString whatsapp;
        QString email;
        bool portal = true;
        QString modelo = QStringLiteral("classico");
        QString dominio;
        bool formularios = false;
        QString slug;
        QString url;
        QString dominio_url;
    };

    // Uma linha da lista de anúncios, com os textos da tela já prontos
    struct LinhaDaLista
    {
        int id_imovel = 0;
        QString imovel; // a descrição do imóvel
        QString titulo;
        QString valor;  // textoDoValor
        int fotos = 0;
        bool alugado = false;
        QString situacao;
        QString estado; // o rótulo da coluna "Anúncio"
        QString cor;    // "#rrggbb", ou vazio (a cor normal do texto)
        QString codigo;
        QString url;
        bool noAr = false; // publicado e "no_ar" no site
    };

    static constexpr int kMaxFotos = 20;

    // --- o anúncio guardado ---
    static Pares tipos();
    static Pares negocios();
    static QString textoDoValor(const Anuncio &anuncio);
    // O anúncio guardado, ou um novo (não guardado) montado do imóvel, do último contrato e da venda aberta
    static Anuncio carregar(int idImovel);
    static bool salvar(const Anuncio &anuncio, QString *erro = nullptr);
    static bool excluir(int idImovel, QString *erro = nullptr);
    static DadosDoImovel lerImovel(int idImovel);
    // Todos os anúncios de imóveis que existem, o alterado por último primeiro, em poucas consultas;
    // busca não vazia: só os que a têm (sem caixa) na descrição, no título ou no código
    static QList<LinhaDaLista> lista(const QString &busca = QString());
    // O rótulo e a cor do estado do anúncio na lista
    static QPair<QString, QString> estadoNaLista(const Anuncio &anuncio, bool alugado);
    // O que mais vai do cadastro do imóvel ao site, em partes ("2 sala(s)", "mapa"...), para a ficha
    static QStringList resumoDoImovel(int idImovel);
    // Mudou desde o último envio ao site (texto contra texto, como as horas são gravadas)
    static bool mudouDesdeOEnvio(const Anuncio &anuncio);

    // --- as fotos ---
    static QString pastaDasFotos(int idImovel);
    static QString arquivoFoto(int idImovel, const QString &idFoto, bool grande);
    static QString adicionarFoto(int idImovel, const QString &arquivo, QString *erro = nullptr,
                                 int *ladoMaior = nullptr);
    static bool removerFoto(int idImovel, const QString &idFoto);
    // O id de uma foto: os 16 primeiros dígitos hexadecimais do SHA-256 do arquivo grande
    static QString idDaFoto(const QByteArray &jpegGrande);

    // --- a vitrine ---
    static Vitrine vitrine();
    // Pedem o nível de alterar em Anúncios e o direito de publicar; falso com a recusa ou a falha em *erro
    static bool salvarVitrine(const Vitrine &vitrine, QString *erro = nullptr);
    // O logotipo da vitrine (o mesmo do cadastro da imobiliária); vazio tira
    static bool salvarLogotipo(const QString &logotipo, QString *erro = nullptr);
    static QString limparDominio(const QString &dominio, bool *aceito = nullptr);
    // O endereço do site público (TARVELO_SITE, senão o de fábrica), sem a barra final
    static QString enderecoDoSite();
    static QString hostDoSite();
    // Só http e https vão ao navegador: um endereço que o servidor mandou não abre outra coisa
    static bool enderecoAbrivel(const QString &url);
    // Guarda o endereço da vitrine que o site devolveu (slug, url e o domínio próprio quando vem); falso com a
    // frase pronta quando não guardou
    static bool guardarEnderecoDaVitrine(const QJsonObject &resposta, QString *erro = nullptr);

    // --- a API web ---
    static QString textoDoErro(int status, const QString &codigo, const QString &detalhe);
    static void conferir(QNetworkAccessManager *rede, Conclusao concluido);
    static void atualizarModelos(QNetworkAccessManager *rede, Conclusao concluido);
    static void enviarVitrine(QNetworkAccessManager *rede, Conclusao concluido);
    static QJsonObject jsonDaVitrine(const Vitrine &vitrine);
    static void enviarLogotipoSeMudou(QNetworkAccessManager *rede, Conclusao concluido);
    static void tirarDoAr(QNetworkAccessManager *rede, int idImovel, Conclusao concluido);
    static void baixarFotos(QNetworkAccessManager *rede, int idImovel, Conclusao concluido);
    // Publica (ou pausa) no site; a conclusão recebe (sucesso, texto pronto para mostrar)
    static void enviar(QNetworkAccessManager *rede, int idImovel, const QString &situacao,
                       std::function<void(bool, const QString &)> concluido);
    static void garantirIbge(QNetworkAccessManager *rede, int idImovel, std::function<void(const QString &)> continuar);
    static QJsonObject jsonDoAnuncio(const Anuncio &anuncio, const QString &situacao);
    // Os dígitos do WhatsApp da vitrine, com o 55 na frente quando cabe num número do Brasil
    static QString whatsappDaVitrine(const QString &texto);
    static QString soDigitos(const QString &texto);
    // === jpeg limpo ===
    // JPEG sem metadados: reduzido (sem aumentar) até o maior lado caber, sobre fundo branco, na
    // primeira qualidade de 85 a 40 (de 5 em 5) que cabe no limite de bytes; vazio quando não dá
    static QByteArray jpegLimpo(const class QImage &imagem, int maiorLado, int limiteBytes);
    // Verdadeiro salvo quando a leitura dos segmentos chega à imagem (SOS) sem passar por um APP1
    static bool temMetadados(const QByteArray &jpeg);
    // O filtro da caixa de abrir fotos, só com os formatos que este computador lê
    static QString filtroDeFotos();
    // Por que o leitor não abriu a imagem, em português (o texto do Qt vem em inglês)
    static QString motivoDaImagem(const class QImageReader &leitor, const QString &arquivo);
    // === fim jpeg limpo ===
};
