// The game's script layer is registered from the files of this folder at start-up.
namespace PalecrestContent
{
int ContentLayerAnchor = 0;
}
