# The layers, bottom to top. A layer calls, includes and links only the layers before it here.
set(QV_LAYER_ORDER platform render scene physics audio program robot gui shell screens)
