// Read with preprocess: the skin's defines replace the names between dollars.
double scaled(double value)
{
    return value * $SCALE$;
}
