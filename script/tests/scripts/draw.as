// Fills the whole 20 x 10 canvas red, then a blue square at its left end.
void Draw()
{
    Tv::Graphics::Context@ context = Tv::Graphics::GetCurrentContext();
    context.source.SetRGB(1, 0, 0);
    context.Paint();
    context.path.Rectangle(0, 0, 10, 10);
    context.source.SetRGB(0, 0, 1);
    context.FillPath();
}

Tv::Graphics::Context@ kept;

void Keep()
{
    @kept = Tv::Graphics::GetCurrentContext();
}

void UseKept()
{
    kept.path.Rectangle(0, 0, 5, 5);
    kept.FillPath();
}
